#pragma once

#include <optional>
#include <string>

#include "dataservice/RechargeEntry.h"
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
