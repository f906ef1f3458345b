/*
 * Turns the price-list reply into typed lists, one for each way of paying. The reply's numbered
 * keys select the parts, and small constructors read each part by position or by key. The factory
 * first fetches the current user's isIAPPage, because that decides which red-diamond offers are
 * read.
 */
#include "dataservice/RechargeItem.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"
#include "dataservice/RechargeEntry.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "foundation/CollectionAdditions.h"

using Json = nlohmann::ordered_json;

AmountList amountListFromJson(const Json* value) {
  // A missing value and a non-list both give none, while an empty array gives a present but empty
  // list.
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& v : *value) out.push_back(JsonReading::text(&v));
  return out;
}

// The price is not in the array: it is the key under which the array stood, so the caller passes
// it in.
RechargeIAPItem::RechargeIAPItem(const Json& array, const std::string& price)
    : rmb(price),
      iapId(JsonReading::text(objectOrNilAtIndex(array, 0))),
      kuvCoins(JsonReading::text(objectOrNilAtIndex(array, 1))) {}

RechargePhoneItem::RechargePhoneItem(const Json& dict)
    : CMCCItems(amountListFromJson(JsonReading::member(&dict, "8"))),
      CUCCItems(amountListFromJson(JsonReading::member(&dict, "20"))),
      CTCCItems(amountListFromJson(JsonReading::member(&dict, "36"))) {}

RechargeRedDiamondsItem::RechargeRedDiamondsItem(const Json& array)
    : rmb(JsonReading::text(objectOrNilAtIndex(array, 0))),
      goodId(JsonReading::text(objectOrNilAtIndex(array, 1))),
      duration(JsonReading::text(objectOrNilAtIndex(array, 2))),
      dec(JsonReading::text(objectOrNilAtIndex(array, 3))),
      iapId(JsonReading::text(objectOrNilAtIndex(array, 4))) {}

// The field is a plain vector, so a missing list and an empty one both end up empty.
RechargeUnionPayItem::RechargeUnionPayItem(const Json* array) {
  if (auto list = amountListFromJson(array)) unionPayList = std::move(*list);
}

RechargeItem::RechargeItem(const Json& dict, const std::string& isIAPPage) {
  using R = JsonReading;
  rechargeAlipayItems = amountListFromJson(R::member(&dict, "1"));
  // Without "2" the default item stays, with none for all three operators.
  if (const auto* phone = R::member(&dict, "2")) rechargePhoneItem = RechargePhoneItem(*phone);
  if (const auto* products = R::member(&dict, "3"); products && products->is_object()) {
    std::vector<std::string> keys;
    // The JSON type keeps the order in which the server wrote the keys, so they are collected and
    // sorted by price.
    for (const auto& [key, value] : products->items()) keys.push_back(key);
    // Keys are prices; a key that is not a number counts as 0.
    std::stable_sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
      // Compares numbers, not text: "6" comes before "30", which a text comparison would reverse.
      // Keys of equal value keep the server's order because the sort is stable.
      return R::integerOfText(a) < R::integerOfText(b);
    });
    // The key serves twice, to find the product and as its price text.
    for (const auto& key : keys) rechargeIAPItems.emplace_back(products->at(key), key);
  }
  if (const auto* offers = R::member(&dict, rechargeOpensModeChooser(isIAPPage) ? "5" : "6");
      offers && offers->is_array()) {
    for (const auto& offer : *offers) rechargeRedDiamondsItems.emplace_back(offer);
  }
  rechargeUnionPayItem = RechargeUnionPayItem(R::member(&dict, "7"));
}

RechargeItem RechargeItem::rechargeItemWithDictionary(const Json& dict) {
  // The current user belongs to the main thread; a reply parser reads it there.
  std::string isIAPPage;
  // The lambda writes to a local variable by reference, and the next line uses it, so the call
  // must not return before the lambda has run.
  runOnMainAndWait([&] { isIAPPage = UserManager::shareUserManager().userItem()->isIAPPage; });
  return RechargeItem(dict, isIAPPage);
}
