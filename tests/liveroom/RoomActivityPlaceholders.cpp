/*
 * Each override records its call before it acts, and what follows depends only on fields a test
 * has set; the reset function puts this manager and a scripted lottery manager into the shared
 * activities in one assignment.
 */
#include "RoomActivityPlaceholders.h"

namespace ui = platform::ui;

void PlaceholderActivityManager::controlRoomFirstRechargeAlertType() {
  record("controlRoomFirstRechargeAlertType");
  const auto delegate = roomAlertDelegate.lock();
  // The call is already recorded here, so it shows even when no delegate lives.
  if (!delegate) return;
  if (largeShortfall && firstRecharge) {
    delegate->rechargeAlertViewTypeLimitWithImageAlertView();
  } else if (largeShortfall) {
    delegate->rechargeAlertViewTypeLimitNoImageAlertView();
  } else if (firstRecharge) {
    delegate->rechargeNormalWithImageAlertView();
  } else {
    delegate->rechargeNormalNoImageAlertView();
  }
}

std::shared_ptr<ui::View> PlaceholderActivityManager::roomAlertViewContentView() {
  record("roomAlertViewContentView");
  auto content = std::make_shared<ui::View>(ui::Rect{0, 0, kContentWidth, kContentHeight});
  drawLabelledBox(content, promptText);
  return content;
}

void resetRoomActivitiesToPlaceholders() {
  auto lottery = std::make_shared<testsupport::ScriptedLotteryManager>();
  lottery->badge = true;
  // Replacing the whole value discards fields set earlier.
  RoomActivities::shared() = RoomActivities{std::make_shared<PlaceholderActivityManager>(), lottery, nullptr};
}
