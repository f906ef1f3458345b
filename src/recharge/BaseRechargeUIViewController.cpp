/*
 * Posts through the default notification center; an empty name counts as absent, which leaves only
 * the common notification.
 */
#include "recharge/BaseRechargeUIViewController.h"

#include "platform/NotificationCenter.h"
#include "recharge/RechargeNotifications.h"

void BaseRechargeUIViewController::postNotificationName(const std::optional<std::string>& name) {
  auto& center = platform::NotificationCenter::defaultCenter();
  if (name && !name->empty()) center.post(*name, nullptr);
  center.post(kCommonRechargeFinishdeNotification, nullptr);
}
