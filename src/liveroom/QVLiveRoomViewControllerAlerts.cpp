// The room screen's connection failures, room passwords, alert answers and the leaving of the room.
#include <algorithm>
#include <array>
#include <cmath>

#include "dataservice/QVRoomItem.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVRoomMicStatus.h"
#include "liveroom/RoomScreenNotifications.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "roomkit/LoginLabels.h"
#include "roomkit/RoomRouter.h"

namespace ui = platform::ui;

namespace {

constexpr char kRetryTaskName[] = "sendInitRequestsOnMainThread";
// Where the registration page was opened from: the room's login reminder.
constexpr int32_t kRegisterFromRoomReminder = 1;

}  // namespace

// ---- Building alerts ----------------------------------------------------------------------------------

std::shared_ptr<CommandAlertView> QVLiveRoomViewController::showAlert(const std::string& title,
                                                                      const std::optional<std::string>& message,
                                                                      int32_t type, int32_t tag,
                                                                      std::optional<std::string> left,
                                                                      std::optional<std::string> right) {
  alertViewExist();
  auto alert = CommandAlertView::create(title, message, weakSelf(), type);
  if (!alert) return nullptr;
  alert->setTag(tag);
  if (left) alert->setLeftButtonTitle(*left, std::nullopt, std::nullopt);
  if (right) alert->setRightButtonTitle(*right, std::nullopt, std::nullopt);
  alert->show();
  return alert;
}

bool QVLiveRoomViewController::roomScreenIsOnTop() const {
  const auto navigation = navigationController();
  if (!navigation) return false;
  const auto top = navigation->topViewController();
  if (!std::dynamic_pointer_cast<QVLiveRoomViewController>(top)) return false;
  const auto key = ui::Application::shared().keyWindow();
  return !key || key->windowLevel() < kAlertWindowLevel;
}

// ---- Connection failures ------------------------------------------------------------------------------

void QVLiveRoomViewController::dealDisconnectFromSrvWithType(int32_t type, const std::optional<std::string>& msg) {
  switch (type) {
    case kConnectionLost:
    case kNoChatServer:
      retryIfNeeded();
      return;
    case kPasswordNeeded: {
      const std::string title =
          inputErrorCount_ == 0 ? "该房间需要密码才可进入哦，快输入密码吧" : "密码输入错误，请重试";
      platform::Analytics::shared().event("enterRoomFail", {{"label", title}});
      ++inputErrorCount_;
      alertViewExist();
      // The alert's own paste-free field, laid out between the title and the buttons.
      auto alert = CommandAlertView::create(title, std::nullopt, weakSelf(), CommandAlertView::kTextInputType);
      if (!alert) return;
      alert->setTag(kPasswordAlert);
      alert->setLeftButtonTitle("取消", std::nullopt, std::nullopt);
      alert->setRightButtonTitle("确定", std::nullopt, std::nullopt);
      alert->show();
      return;
    }
    case kGuestsRefused:
      guestLoginLimited_ = true;
      showGuestLoginLimitedAlertIfNeeded();
      return;
    default:
      showDisconnectAlertWithMsg(msg);
      platform::Analytics::shared().event("enterRoomFail", {{"label", msg.value_or("")}});
      if (msg && *msg == "获取媒体服务信息失败") {
        // The chat server the room query named: the media server is what could not be had.
        const auto& state = liveManager_->roomMicStatus();
        const auto& room = state ? state->currentRoomItem() : nullptr;
        std::string address;
        if (room && room->casSvrItem) address = room->casSvrItem->svrAddr + ":" + room->casSvrItem->svrPort;
        services_->logRoomLive(kMediaInfoFailLogAction,
                               {address, roomItem_ ? roomItem_->roomId : std::nullopt, std::string()});
      }
  }
}

// Each failed try waits twice as long as the one before (1, 2, 4 … s, capped); after
// kRetriesBeforeAlert tries in a row the user chooses between leaving and retrying, so a room
// that cannot be reached does not cost requests for ever. A chat-server login resets the count.
void QVLiveRoomViewController::retryIfNeeded() {
  if (connectRetryCount_ >= kRetriesBeforeAlert) {
    showDisconnectAlertWithMsg(std::nullopt);
    return;
  }
  const double delay =
      std::min(kMaxRetryDelaySeconds, kFirstRetryDelaySeconds * std::pow(2.0, static_cast<double>(connectRetryCount_)));
  ++connectRetryCount_;
  platform::RunLoop::main().performAfterDelay(self(), kRetryTaskName, platform::seconds(delay),
                                              &QVLiveRoomViewController::initRequests);
}

void QVLiveRoomViewController::resetRetryCount() { connectRetryCount_ = 0; }

void QVLiveRoomViewController::showDisconnectAlertWithMsg(const std::optional<std::string>& msg) {
  if (msg) {
    showDisconnectAlert(*msg, "确定", std::nullopt, kDisconnectAlert);
  } else {
    showDisconnectAlert("您的网络不给力,请重试", "退出房间", std::string("重试"), kDisconnectAlert);
  }
}

void QVLiveRoomViewController::showDisconnectAlert(const std::string& title, const std::string& firstTitle,
                                                   const std::optional<std::string>& secondTitle, int32_t tag) {
  if (currentAlertView_) currentAlertView_->dismissWithClickedButtonIndex(0, false);
  alertViewExist();
  currentAlertView_ =
      CommandAlertView::create(title, std::nullopt, weakSelf(), secondTitle ? 0 : CommandAlertView::kOneButtonType);
  if (!currentAlertView_) return;
  if (secondTitle) {
    currentAlertView_->setLeftButtonTitle(firstTitle, std::nullopt, std::nullopt);
    currentAlertView_->setRightButtonTitle(*secondTitle, std::nullopt, std::nullopt);
  } else {
    currentAlertView_->setMiddleButtonTitle(firstTitle, std::nullopt, std::nullopt);
  }
  currentAlertView_->setTag(tag);
  if (roomScreenIsOnTop()) currentAlertView_->show();
}

// ---- Alert answers --------------------------------------------------------------------------------------

void QVLiveRoomViewController::commandAlertView(CommandAlertView& /*alert*/, int64_t /*index*/) {
  currentAlertView_.reset();
  manageraUserAlert_.reset();
}

void QVLiveRoomViewController::commandAlertDidDismissWithAlert(CommandAlertView& alert) {
  if (alertToLoginView_.get() == &alert) {
    cleanAlertLoginView();
    alertToLoginView_.reset();
  }
}

void QVLiveRoomViewController::commandAlert(CommandAlertView& alert, int64_t index) {
  const bool right = index == CommandAlertView::kRightButtonIndex;
  const bool left = index == CommandAlertView::kLeftButtonIndex;
  const bool middle = index == CommandAlertView::kMiddleButtonIndex;
  if (&alert == alertToLoginView_.get()) {
    if (right) {
      platform::Analytics::shared().event("login", {{"label", "一分钟提醒用户登录"}});
      showLoginPage();
    } else if (left) {
      if (auto page = context_->router->screenFor(RegisterRoute{kRegisterFromRoomReminder})) {
        customPushViewController(page);
      }
    }
    return;
  }
  switch (alert.tag()) {
    case kDisconnectAlert:
      if (right) {
        platform::Analytics::shared().event("retryVideo", {{"label", "重试"}});
        resetRetryCount();
        initRequests();
      } else if (left || middle) {
        leaveFromAlert();
      }
      break;
    case kPasswordAlert:
      if (right) {
        enterPassword(alert);
      } else if (left) {
        leaveFromAlert();
      }
      break;
    case kLoginAlert:
      if (right) showLoginPage();
      break;
    case kMobileNetworkAlert:
      askingMobileNetwork_ = false;
      if (right) {
        liveManager_->allowEnterRoomIn3GMode = true;
        initRequests();
      } else if (left) {
        leaveFromAlert();
      }
      break;
    case kGuestLimitedAlert:
      if (right) {
        showLoginPage();
      } else if (left) {
        leaveFromAlert();
      }
      break;
    case kServiceRoomAlert:
      if (right) loadingServiceCenterRoom();
      break;
    case kGuestsFullAlert:
      if (right) {
        if (auto login = context_->router->screenFor(LoginRoute{3, weakSelf(), weakSelf(), 2})) {
          customPushViewController(login);
        }
      } else if (left) {
        onClickedShutdownButton();
      }
      break;
    case kRedDiamondAlert:
      if (right) onRedDiamondBtnClicked();
      break;
    case kKickedAlert:
      needShowKickedAlertViewWhenAppear_ = false;
      if (right) onClickedShowNobilityInfoViewWithTwoPopLevel();
      if (left) onClickedShutdownButton();
      break;
    case kMutedAlert:
      needShowKickedAlertViewWhenAppear_ = false;
      if (right) onClickedShowNobilityInfoViewNormal();
      break;
    // Recharge prompt.
    case kRechargeAlert:
      if (right) {
        platform::Analytics::shared().event("enterEncharge", {{"label", "送礼物不足充值"}});
        tapAlertJumpToRechargeViewControllerWithType(jumpToRechargeViewControllerType_);
      }
      break;
    default:
      break;
  }
}

void QVLiveRoomViewController::enterPassword(CommandAlertView& alert) {
  showWaitingIndicator();
  const std::string password = alert.stringOfTextFieldText();
  if (roomItem_) {
    roomItem_->roomPwd = password;
    liveManager_->setUserInputedRoomPwd(password, roomItem_->roomId);
  }
  liveManager_->setMicStutasRoomItemPwd(password);
  liveManager_->reopenSession();
}

void QVLiveRoomViewController::showLoginPage() {
  const auto position = static_cast<size_t>(std::clamp(alertViewPosition_, 0, 7));
  platform::Analytics::shared().event("login", {{"label", kAlertViewList[position]}});
  platform::NotificationCenter::defaultCenter().post(GoToLoginControllerNotificationName);
}

// ---- Leaving -----------------------------------------------------------------------------------------------

// The leave sequence closes the players and posts that they closed, once.
void QVLiveRoomViewController::leaveFromAlert() { onClickedBackButton(); }

void QVLiveRoomViewController::closeRoom() {
  // A retry still pending would reopen the room after it was left.
  clean();
  liveManager_->closeAllPlayers();
  liveManager_->cleanContactUserlist();
  platform::NotificationCenter::defaultCenter().post(QVLivePlayerHasClosedNotificationName);
  if (roomItem_) logStay(roomItem_->roomId.value_or(""));
}

// The login hub over the room was skipped: it pops itself and this screen.
void QVLiveRoomViewController::closeliveRoomInLoginView() { closeRoom(); }

void QVLiveRoomViewController::onClickedShutdownButton() {
  auto keepAlive = self();
  closeRoom();
  if (layer_ >= 1) {
    customPopViewControllerWithLevel(layer_, true);
    layer_ = 0;
  } else if (auto navigation = navigationController(); navigation && navigation->topViewController() == keepAlive) {
    customPopViewController();
  }
}

void QVLiveRoomViewController::logStay(const std::string& roomId) {
  services_->logRoomLive(kStayLogAction,
                         {roomId, std::to_string(services_->nowMs() - liveManager_->startTime), std::string()});
}
