#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

// A list of amounts as the server sent it; none when the value was not a list.
using AmountList = std::optional<std::vector<std::string>>;

// One in-app purchase product: [product id, coins] under its price.
struct RechargeIAPItem {
  std::string rmb;
  std::string iapId;
  std::string kuvCoins;

  RechargeIAPItem() = default;
  RechargeIAPItem(const nlohmann::ordered_json& array, const std::string& price);
  static RechargeIAPItem itemWithArray(const nlohmann::ordered_json& array, const std::string& price) {
    return RechargeIAPItem(array, price);
  }
};

// Phone-card amounts per operator; the keys are also the operators' pay types.
struct RechargePhoneItem {
  AmountList CMCCItems;  // "8"
  AmountList CUCCItems;  // "20"
  AmountList CTCCItems;  // "36"

  RechargePhoneItem() = default;
  explicit RechargePhoneItem(const nlohmann::ordered_json& dict);
  static RechargePhoneItem itemWithDictionary(const nlohmann::ordered_json& dict) { return RechargePhoneItem(dict); }
};

// One red-diamond membership offer: [price, goods id, duration, description, product id].
struct RechargeRedDiamondsItem {
  std::string rmb;
  std::string goodId;
  std::string duration;
  std::string dec;
  std::string iapId;

  RechargeRedDiamondsItem() = default;
  explicit RechargeRedDiamondsItem(const nlohmann::ordered_json& array);
  static RechargeRedDiamondsItem itemWithArray(const nlohmann::ordered_json& array) {
    return RechargeRedDiamondsItem(array);
  }
};

// Amounts for bank-card payment.
struct RechargeUnionPayItem {
  std::vector<std::string> unionPayList;

  RechargeUnionPayItem() = default;
  explicit RechargeUnionPayItem(const nlohmann::ordered_json* array);
  static RechargeUnionPayItem itemWithArray(const nlohmann::ordered_json* array) { return RechargeUnionPayItem(array); }
};

// The recharge price lists of "pay/paygradslist.do".
struct RechargeItem {
  AmountList rechargeAlipayItems;  // "1"
  RechargePhoneItem rechargePhoneItem;
  std::vector<RechargeIAPItem> rechargeIAPItems;  // ascending price
  std::vector<RechargeRedDiamondsItem> rechargeRedDiamondsItems;
  RechargeUnionPayItem rechargeUnionPayItem;

  RechargeItem() = default;
  // The red-diamond offers come from "5" when `isIAPPage` is "0", else from "6".
  RechargeItem(const nlohmann::ordered_json& dict, const std::string& isIAPPage);
  // Reads `isIAPPage` of the current user.
  static RechargeItem rechargeItemWithDictionary(const nlohmann::ordered_json& dict);
};

// Reads a value as a list of amounts (each element's text); none for a non-list.
AmountList amountListFromJson(const nlohmann::ordered_json* value);
