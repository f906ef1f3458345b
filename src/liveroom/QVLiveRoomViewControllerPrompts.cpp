// The room screen's recharge prompts, shown when a gift failed for lack of coins: the activity
// manager chooses the kind and calls one of the four entries below.
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/Notification.h"
#include "platform/ui/CustomAlertView.h"
#include "roomkit/RoomActivities.h"

namespace ui = platform::ui;

namespace {

// What the prompt's "立即充值" opens.
constexpr int32_t kJumpToRechargePage = 0;
constexpr int32_t kJumpToShortfallPage = 1;
// The type of the picture prompt's added button (kept by the alert, drawn like the others).
constexpr int kRechargeButtonType = 1;
// The room's custom-content alerts use system fonts of this size (the title bold).
constexpr double kPromptFontSize = 18;

QVActivityManager& activityManager() { return *RoomActivities::shared().activityManager; }

}  // namespace

void QVLiveRoomViewController::onReceiveInsufficientFundNotification(const platform::Notification& /*n*/) {
  activityManager().controlRoomFirstRechargeAlertType();
}

void QVLiveRoomViewController::rechargeNormalNoImageAlertView() { showRechargeTextPrompt(kJumpToRechargePage); }

void QVLiveRoomViewController::rechargeNormalWithImageAlertView() {
  showRechargePicturePrompt(QVActivityManager::kNormalWithImage, kJumpToRechargePage);
}

void QVLiveRoomViewController::rechargeAlertViewTypeLimitNoImageAlertView() {
  showRechargeTextPrompt(kJumpToShortfallPage);
}

void QVLiveRoomViewController::rechargeAlertViewTypeLimitWithImageAlertView() {
  showRechargePicturePrompt(QVActivityManager::kLimitWithImage, kJumpToShortfallPage);
}

// Answered by alert 405's "立即充值" with the jump type kept here.
void QVLiveRoomViewController::showRechargeTextPrompt(int32_t jumpType) {
  showAlert("温馨提示", activityManager().getUserNeedNumberOfKuvCoinsToSendGiftLabelText(), 0, kRechargeAlert,
            "稍后再说", "立即充值");
  jumpToRechargeViewControllerType_ = jumpType;
}

// One picture prompt at a time: while one is on screen another is not shown.
void QVLiveRoomViewController::showRechargePicturePrompt(int32_t kind, int32_t jumpType) {
  jumpToRechargeViewControllerType_ = jumpType;
  if (customAlertViewAppear_) return;
  auto alert = std::make_shared<ui::CustomAlertView>("温馨提示", activityManager().roomAlertViewContentView(),
                                                     std::string("稍后再说"), weakSelf());
  alert->setTitleFont(ui::Font::boldSystemFont(kPromptFontSize));
  alert->setCancelButtonFont(ui::Font::systemFont(kPromptFontSize));
  alert->setButtonFont(ui::Font::systemFont(kPromptFontSize));
  alert->addButton("立即充值", kRechargeButtonType, [weak = weakSelf(), jumpType](ui::CustomAlertView& shown) {
    if (const auto screen = weak.lock()) screen->tapAlertJumpToRechargeViewControllerWithType(jumpType);
    shown.dismiss(true);
  });
  if (kind == QVActivityManager::kLimitWithImage) alert->setButtonColor(ui::ModalAlertView::kButtonBlue);
  alert->show();
  customAlertViewAppear_ = true;
}

void QVLiveRoomViewController::customAlertViewDidDismiss(ui::CustomAlertView& /*alert*/) {
  customAlertViewAppear_ = false;
}

void QVLiveRoomViewController::tapAlertJumpToRechargeViewControllerWithType(int32_t type) {
  // Should the shortfall have fallen below the large-shortfall mark since the prompt, there is
  // no amount to pre-fill and the plain page opens.
  const auto amount =
      type == kJumpToRechargePage ? std::nullopt : activityManager().getUserNeedNumberOfKuvCoinsToSendGift();
  if (amount) {
    enterRechargePageWithKuvCoins(*amount);
  } else {
    enterRechargePage();
  }
  customAlertViewAppear_ = false;
}
