/*
 * Shows the screen of a failed recharge and takes the user away from it, either by popping several
 * screens or by entering the customer-service room. make() stores the reason, the room, the pay
 * way and the fixed-amount flag before the view loads, and viewDidLoad then lays the screen out
 * from them. Each button logs its click first; close, try again and service then take their number
 * from RechargeFailurePops. Whether a room was stored decides if the service button asks before
 * leaving, and that answer comes back through alertViewClickedButtonAtIndex.
 */
#include "recharge/result/RechargeReslutFailedViewController.h"

#include "dataservice/QVRoomItem.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutBindings.h"
#include "recharge/RechargeScreens.h"

namespace ui = platform::ui;

namespace {
constexpr int kConfirmIndex = 1;
}  // namespace

std::string rechargePayTypeName(RechargePayType type) {
  switch (type) {
    case RechargePayType::kWalletQuick:
      return "支付宝快捷支付";
    case RechargePayType::kWalletWeb:
      return "支付宝网页支付";
    case RechargePayType::kPhoneCard:
      return "手机充值卡";
    case RechargePayType::kIAP:
      return "IAP";
  }
  // Reached only by a value outside the enum, such as a cast integer; a click is then logged under
  // an empty key.
  return "";
}

int RechargeFailurePops::closeCount(RechargePayType type) {
  switch (type) {
    case RechargePayType::kWalletQuick:
      return 3;
    case RechargePayType::kWalletWeb:
      return 4;
    case RechargePayType::kPhoneCard:
      return 5;
    case RechargePayType::kIAP:
      return 0;
  }
  return 0;
}

// Smaller than closeCount for each way but IAP, so trying again stops nearer to this screen than
// closing does: web payment pops 3 (2 for a fixed amount) against 4. The phone card ignores the
// flag.
int RechargeFailurePops::againCount(RechargePayType type, bool immutable) {
  switch (type) {
    case RechargePayType::kPhoneCard:
      return 3;
    case RechargePayType::kWalletQuick:
      return immutable ? 1 : 2;
    case RechargePayType::kWalletWeb:
      return immutable ? 2 : 3;
    case RechargePayType::kIAP:
      return 0;
  }
  return 0;
}

// Starting in a room adds one layer and a phone card adds two to the base of 4, so a phone card
// from a room gives 4 + 1 + 2 = 7.
int RechargeFailurePops::serviceRoomLayer(RechargePayType type, bool fromRoom) {
  const bool card = type == RechargePayType::kPhoneCard;
  if (fromRoom) return card ? 7 : 5;
  return card ? 6 : 4;
}

std::shared_ptr<RechargeReslutFailedViewController> RechargeReslutFailedViewController::make(
    const std::optional<std::string>& errorMessage, const std::optional<std::string>& roomID, RechargePayType payType,
    bool isImmutable) {
  auto screen = std::make_shared<RechargeReslutFailedViewController>();
  // An empty string is stored as no value, because setViewFrame and serviceBtnClick test only
  // whether one is present.
  if (errorMessage && !errorMessage->empty()) screen->msgStr_ = errorMessage;
  if (roomID && !roomID->empty()) screen->roomID_ = roomID;
  screen->payType_ = payType;
  screen->isImMutableCharge_ = isImmutable;
  return screen;
}

const ui::LayoutBindings& RechargeReslutFailedViewController::layoutBindings() const {
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<RechargeReslutFailedViewController>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("contentView", &RechargeReslutFailedViewController::contentView)
          .outlet("errorMsgLabel", &RechargeReslutFailedViewController::errorMsgLabel)
          .action("closeViewClick:", &RechargeReslutFailedViewController::closeViewClick)
          .action("phoneBtnClick:", &RechargeReslutFailedViewController::phoneBtnClick)
          .action("serviceBtnClick:", &RechargeReslutFailedViewController::serviceBtnClick)
          .action("againBtnClick:", &RechargeReslutFailedViewController::againBtnClick);
  return table;
}

void RechargeReslutFailedViewController::viewDidLoad() {
  BaseRechargeUIViewController::viewDidLoad();
  setViewFrame();
  showAutoDismissTextAlert(std::string(kFailedText));
}

void RechargeReslutFailedViewController::viewDidUnload() {
  contentView = nullptr;
  errorMsgLabel = nullptr;
  BaseRechargeUIViewController::viewDidUnload();
}

// Without a reason the label is hidden and the content moves up 15 pt, for example from y 100 to
// 85. The shift is relative, so a second call on the same views would lift them again.
void RechargeReslutFailedViewController::setViewFrame() {
  if (msgStr_) {
    if (errorMsgLabel) errorMsgLabel->setText("失败原因：" + *msgStr_);
    return;
  }
  if (errorMsgLabel) errorMsgLabel->setHidden(true);
  if (contentView) {
    ui::Rect frame = contentView->frame();
    frame.origin.y -= kNoReasonLift;
    contentView->setFrame(frame);
  }
}

void RechargeReslutFailedViewController::viewWillAppear(bool animated) {
  BaseRechargeUIViewController::viewWillAppear(animated);
  setNavigationControllerDragEnabled(false);
}

// Undoes what viewWillAppear set; the two must stay paired, as nothing else here turns the drag on
// again.
void RechargeReslutFailedViewController::viewWillDisappear(bool animated) {
  BaseRechargeUIViewController::viewWillDisappear(animated);
  setNavigationControllerDragEnabled(true);
}

void RechargeReslutFailedViewController::logClick(const std::string& button) const {
  platform::Analytics::shared().event("EnchargeFail", {{rechargePayTypeName(payType_), button}});
}

void RechargeReslutFailedViewController::closeViewClick(ui::Control& /*sender*/) {
  logClick("关闭点击次数");
  if (const int count = RechargeFailurePops::closeCount(payType_); count > 0) {
    customPopViewControllerWithLevel(count, true);
  }
}

void RechargeReslutFailedViewController::phoneBtnClick(ui::Control& /*sender*/) {
  logClick("拨打客服点击次数");
  const std::string& phone = RechargeSettings::shared().serviceTelephone;
  if (phone.empty()) {
    platform::Log::info("recharge: no customer-service telephone is set");
    return;
  }
  ui::Application::shared().openURL("tel://" + phone);
}

void RechargeReslutFailedViewController::serviceBtnClick(ui::Control& /*sender*/) {
  logClick("进入客服房间点击次数");
  if (!roomID_) {
    joinLiveRoom(RechargeFailurePops::serviceRoomLayer(payType_, false));
    return;
  }
  // The cast gives a pointer that converts to AlertViewDelegate. shared_from_this() needs the
  // screen to be owned by a shared_ptr, as it is when it comes from make().
  auto alert = std::make_shared<ui::AlertView>(
      "", kLeaveRoomQuestion, std::static_pointer_cast<RechargeReslutFailedViewController>(shared_from_this()),
      std::string("取消"), std::vector<std::string>{"确定"});
  alert->show();
}

// Only the confirm button leads on. The alert is shown only when a room was stored, hence the
// fixed true.
void RechargeReslutFailedViewController::alertViewClickedButtonAtIndex(ui::AlertView& /*alert*/, int buttonIndex) {
  if (buttonIndex == kConfirmIndex) joinLiveRoom(RechargeFailurePops::serviceRoomLayer(payType_, true));
}

// Does nothing when no maker is set or when the maker returns null. The room item carries only the
// service room's id.
void RechargeReslutFailedViewController::joinLiveRoom(int layer) {
  const auto& maker = RechargeScreens::shared().serviceRoom;
  if (!maker) return;
  auto room = std::make_shared<QVRoomItem>();
  room->roomId = RechargeSettings::shared().serviceRoomId;
  if (auto screen = maker(room, layer)) customPushViewController(screen);
}

void RechargeReslutFailedViewController::againBtnClick(ui::Control& /*sender*/) {
  logClick("继续充值点击次数");
  if (const int count = RechargeFailurePops::againCount(payType_, isImMutableCharge_); count > 0) {
    customPopViewControllerWithLevel(count, true);
  }
}
