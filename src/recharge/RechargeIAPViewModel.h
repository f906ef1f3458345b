#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataservice/RechargeItem.h"

// What the coin list shows: the user's id and balance over the store products of the price
// list, and whether a purchase holds the screen. The screen renders from it; tests read it.
struct RechargeIAPViewModel {
  std::string userIdText;
  std::string wealthText;
  std::shared_ptr<const RechargeItem> rechargeItem;  // none until the price list came
  bool locked = false;

  [[nodiscard]] size_t rowCount() const { return rechargeItem ? rechargeItem->rechargeIAPItems.size() : 0; }
  // The row texts of a product: "%@KuvKuv币" and "￥ %@".
  static std::string coinsText(const RechargeIAPItem& item) { return item.kuvCoins + "KuvKuv币"; }
  static std::string priceText(const RechargeIAPItem& item) { return "￥ " + item.rmb; }
};
