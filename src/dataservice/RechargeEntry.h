#pragma once

#include <string>

// The entry rule of every way into recharging coins, written once: "0" in the user's isIAPPage
// (the init answer's "isiap") opens the payment-mode chooser, anything else (by default "1",
// the empty text included) the in-app purchase coin list.
enum class RechargeFirstScreen { kModeChooser, kCoinList };
RechargeFirstScreen rechargeFirstScreenFor(const std::string& isIAPPage);
// Whether the entry rule opens the payment-mode chooser.
inline bool rechargeOpensModeChooser(const std::string& isIAPPage) {
  return rechargeFirstScreenFor(isIAPPage) == RechargeFirstScreen::kModeChooser;
}
