#pragma once

#include <optional>
#include <string>

#include "screens/BaseUIViewController.h"

// The base of every recharge screen: ends a payment attempt by announcing its outcome, always
// followed by the common finish notification.
class BaseRechargeUIViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;

  // Posts `name` (no object, no user info) when given, then always
  // "kCommonRechargeFinishdeNotification".
  void postNotificationName(const std::optional<std::string>& name);
};

// The entry rule of every way into recharging coins: "0" in the user's isIAPPage opens the
// payment-mode chooser, anything else (by default "1") the in-app purchase coin list.
enum class RechargeFirstScreen { kModeChooser, kCoinList };
RechargeFirstScreen rechargeFirstScreenFor(const std::string& isIAPPage);
