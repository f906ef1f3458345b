#pragma once

#include <memory>
#include <optional>
#include <string>

#include "RoomPanelPlaceholders.h"
#include "roomkit/RoomActivities.h"
#include "support/roomkit/ScriptedLotteryManager.h"

// The room screen's tests' activity manager: it records the calls ("name(args)") and answers from
// settable fields. Main thread only.

class PlaceholderActivityManager : public QVActivityManager, public PanelPlaceholder {
 public:
  static constexpr double kContentWidth = 280;
  static constexpr double kContentHeight = 125;

  void setRoomAlertDelegate(std::weak_ptr<QVActivityManager_RoomAlertDelegate> delegate) override {
    record("setRoomAlertDelegate");
    roomAlertDelegate = std::move(delegate);
  }
  void dealActivityDataRequestType(int32_t type, const std::string& position) override {
    record("dealActivityDataRequestType(" + std::to_string(type) + "," + position + ")");
  }
  // The kind from the two fields below, then the matching entry of the room delegate.
  void controlRoomFirstRechargeAlertType() override;
  std::string getUserNeedNumberOfKuvCoinsToSendGiftLabelText() override { return promptText; }
  std::optional<std::string> getUserNeedNumberOfKuvCoinsToSendGift() override { return missingAmount; }
  // A labelled box of 280 by 125 with the prompt text.
  std::shared_ptr<platform::ui::View> roomAlertViewContentView() override;

  std::weak_ptr<QVActivityManager_RoomAlertDelegate> roomAlertDelegate;
  bool largeShortfall = false;  // the missing amount is 6000 coins or more
  bool firstRecharge = false;   // the user has never recharged
  std::string promptText = "客官抱歉,您的钱财不足,请充值...";
  std::optional<std::string> missingAmount;
};

// Both managers to fresh doubles: the activity manager above, and a scripted lottery manager
// with both switches closed and its badge due.
void resetRoomActivitiesToPlaceholders();
