/*
 * Compares the exact text, so "00" also opens the coin list.
 */
#include "dataservice/RechargeEntry.h"

RechargeFirstScreen rechargeFirstScreenFor(const std::string& isIAPPage) {
  return isIAPPage == "0" ? RechargeFirstScreen::kModeChooser : RechargeFirstScreen::kCoinList;
}
