/*
 * Turns each connection failure of a live room into a delayed retry or an alert, and the user's
 * answer to that alert into a call on the screen's hooks. A failure enters through
 * dealDisconnectFromSrvWithType, and the answer comes back through commandAlert, which tells the
 * alerts apart by their tags. Both paths share the count of tries: each scheduled retry raises it,
 * while a chat-server login or the user's own retry clears it. start() and the alerts bind through
 * weak_from_this(), so the object must already be owned by a shared_ptr, which make() ensures.
 */
#include "liveroom/RoomReconnector.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dataservice/QVRoomItem.h"
#include "liveroom/LiveRoomCenter.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVRoomMicStatus.h"
#include "platform/Analytics.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "screens/BaseUIViewController.h"

namespace {

constexpr char kRetryTaskName[] = "sendInitRequestsOnMainThread";
// The refusal whose usage log names the chat server.
constexpr char kMediaInfoFailure[] = "获取媒体服务信息失败";

}  // namespace

std::shared_ptr<RoomReconnector> RoomReconnector::make(std::shared_ptr<QVLiveManager> liveManager,
                                                       std::shared_ptr<LiveRoomScreenServices> services, Hooks hooks) {
  // make_shared needs a public constructor; the Key argument, which outside code cannot build,
  // keeps creation in this method.
  return std::make_shared<RoomReconnector>(Key{}, std::move(liveManager), std::move(services), std::move(hooks));
}

RoomReconnector::RoomReconnector(Key /*key*/, std::shared_ptr<QVLiveManager> liveManager,
                                 std::shared_ptr<LiveRoomScreenServices> services, Hooks hooks)
    : liveManager_(std::move(liveManager)), services_(std::move(services)), hooks_(std::move(hooks)) {}

RoomReconnector::~RoomReconnector() { platform::RunLoop::main().cancelPerforms(this); }

void RoomReconnector::start() {
  loginObserver_ = liveroom::center().observe(
      QVLiveCASLoginSuccessNotificationName, nullptr,
      platform::bindWeak(weak_from_this(),
                         [](RoomReconnector& self, const platform::Notification&) { self.resetRetryCount(); }));
}

void RoomReconnector::stop() {
  loginObserver_ = {};
  // A retry still waiting would otherwise call the screen's hook after the room has ended.
  platform::RunLoop::main().cancelPerforms(this);
}

// ---- Failures ----------------------------------------------------------------------------------------

void RoomReconnector::dealDisconnectFromSrvWithType(int32_t type, const std::optional<std::string>& msg) {
  switch (type) {
    case kConnectionLost:
    case kNoChatServer:
      retryIfNeeded();
      return;
    case kPasswordNeeded:
      askPassword();
      return;
    case kGuestsRefused:
      // Set before the call, which returns at once while the flag is false. It stays set, so later
      // calls from the screen can show the alert again.
      guestLoginLimited_ = true;
      showGuestLoginLimitedAlertIfNeeded();
      return;
    // Any type without a case of its own lands here. Without a message the alert is the exit/retry
    // one, and the usage event carries an empty label.
    default:
      showDisconnectAlertWithMsg(msg);
      platform::Analytics::shared().event("enterRoomFail", {{"label", msg.value_or("")}});
      if (msg && *msg == kMediaInfoFailure) logMediaInfoFailure();
  }
}

// Each failed try waits twice as long as the one before (1, 2, 4 … s, capped); after
// kRetriesBeforeAlert tries in a row the user chooses between leaving and retrying, so a room
// that cannot be reached does not cost requests for ever.
void RoomReconnector::retryIfNeeded() {
  // The count stays at the limit here, so further failures keep bringing the alert until a login
  // or the user's retry clears it.
  if (connectRetryCount_ >= kRetriesBeforeAlert) {
    showDisconnectAlertWithMsg(std::nullopt);
    return;
  }
  // Counts 0 to 4 give waits of 1, 2, 4, 8 and 16 s. Count 5 would give 32 s, cut to 30, but the
  // check above stops there first, so the cap matters only if kRetriesBeforeAlert is raised.
  const double delay =
      std::min(kMaxRetryDelaySeconds, kFirstRetryDelaySeconds * std::pow(2.0, static_cast<double>(connectRetryCount_)));
  // Counts the try when it is scheduled, after the delay has been worked out from the old value.
  ++connectRetryCount_;
  platform::RunLoop::main().performAfterDelay(shared_from_this(), kRetryTaskName, platform::seconds(delay),
                                              [](RoomReconnector& self) {
                                                if (self.hooks_.retry) self.hooks_.retry();
                                              });
}

// The chat server the room query named: the media server is what could not be had.
void RoomReconnector::logMediaInfoFailure() {
  const auto& state = liveManager_->roomMicStatus();
  const auto& current = state ? state->currentRoomItem() : nullptr;
  std::string address;
  // The address has the form host:port, and stays empty when no room item or chat server is known;
  // the log entry is written either way.
  if (current && current->casSvrItem) address = current->casSvrItem->svrAddr + ":" + current->casSvrItem->svrPort;
  const auto room = hooks_.room ? hooks_.room() : nullptr;
  services_->logRoomLive(kMediaInfoFailLogAction, {address, room ? room->roomId : std::nullopt, std::string()});
}

// ---- Alerts --------------------------------------------------------------------------------------------

void RoomReconnector::showDisconnectAlertWithMsg(const std::optional<std::string>& msg) {
  // Presence decides, not content: an empty string still gives the one-button alert, with an empty
  // title.
  if (msg) {
    showDisconnectAlert(*msg, "确定", std::nullopt);
  } else {
    showDisconnectAlert("您的网络不给力,请重试", "退出房间", std::string("重试"));
  }
}

void RoomReconnector::showDisconnectAlert(const std::string& title, const std::string& firstTitle,
                                          const std::optional<std::string>& secondTitle) {
  // Closes the earlier disconnect alert first, so that repeated failures don't stack alerts on
  // each other.
  if (currentAlertView_) currentAlertView_->dismissWithClickedButtonIndex(0, false);
  BaseUIViewController::alertViewExist();
  // The type must match the titles set below: type 0 is used with left and right buttons, the
  // one-button type with the middle one.
  currentAlertView_ = CommandAlertView::create(title, std::nullopt, weak_from_this(),
                                               secondTitle ? 0 : CommandAlertView::kOneButtonType);
  if (!currentAlertView_) return;
  if (secondTitle) {
    currentAlertView_->setLeftButtonTitle(firstTitle, std::nullopt, std::nullopt);
    currentAlertView_->setRightButtonTitle(*secondTitle, std::nullopt, std::nullopt);
  } else {
    currentAlertView_->setMiddleButtonTitle(firstTitle, std::nullopt, std::nullopt);
  }
  currentAlertView_->setTag(kDisconnectAlert);
  // When the screen is not on top, or the hook is unset, the alert is kept without being shown and
  // can be had from currentAlertView().
  if (hooks_.isOnTop && hooks_.isOnTop()) currentAlertView_->show();
}

void RoomReconnector::askPassword() {
  // Read before the count goes up below, so the first prompt sees 0 and the next one sees 1.
  const std::string title = inputErrorCount_ == 0 ? "该房间需要密码才可进入哦，快输入密码吧" : "密码输入错误，请重试";
  platform::Analytics::shared().event("enterRoomFail", {{"label", title}});
  ++inputErrorCount_;
  BaseUIViewController::alertViewExist();
  // The alert's own paste-free field, laid out between the title and the buttons.
  auto alert = CommandAlertView::create(title, std::nullopt, weak_from_this(), CommandAlertView::kTextInputType);
  if (!alert) return;
  alert->setTag(kPasswordAlert);
  alert->setLeftButtonTitle("取消", std::nullopt, std::nullopt);
  alert->setRightButtonTitle("确定", std::nullopt, std::nullopt);
  alert->show();
}

void RoomReconnector::showGuestLoginLimitedAlertIfNeeded() {
  // The screen may call this at any moment: it does nothing unless the room has refused guests and
  // the user is still not logged in.
  if (!guestLoginLimited_ || services_->isLogin()) return;
  // Built on the first need and kept, so showing it again sends no second usage event.
  if (!guestLoginLimitedAlertView_) {
    platform::Analytics::shared().event("enterRoom", {{"label", "房间不允许游客进入"}});
    guestLoginLimitedAlertView_ = CommandAlertView::create(
        "温馨提示", std::string("亲，此房间暂不接受游客到此一游，请您登录后再进入!"), weak_from_this(), 0);
    if (!guestLoginLimitedAlertView_) return;
    guestLoginLimitedAlertView_->setRightButtonTitle("登录/注册", std::nullopt, std::nullopt);
    guestLoginLimitedAlertView_->setTag(kGuestLimitedAlert);
  }
  // A second refusal while the alert is up must not show it again.
  if (!guestLoginLimitedAlertView_->isVisible()) {
    BaseUIViewController::alertViewExist();
    guestLoginLimitedAlertView_->show();
  }
}

// ---- Answers -------------------------------------------------------------------------------------------

void RoomReconnector::commandAlertView(CommandAlertView& /*alert*/, int64_t /*index*/) { currentAlertView_.reset(); }

void RoomReconnector::commandAlert(CommandAlertView& alert, int64_t index) {
  const bool right = index == CommandAlertView::kRightButtonIndex;
  const bool left = index == CommandAlertView::kLeftButtonIndex;
  const bool middle = index == CommandAlertView::kMiddleButtonIndex;
  const auto leave = [this] {
    if (hooks_.leave) hooks_.leave();
  };
  switch (alert.tag()) {
    case kDisconnectAlert:
      if (right) {
        platform::Analytics::shared().event("retryVideo", {{"label", "重试"}});
        // Cleared before the retry: if that fails too, the waits start again at 1 s instead of the
        // alert returning at once.
        resetRetryCount();
        if (hooks_.retry) hooks_.retry();
      } else if (left || middle) {
        leave();
      }
      break;
    case kPasswordAlert:
      if (right) {
        // The alert is passed on because the typed password is read from its field.
        enterPassword(alert);
      } else if (left) {
        leave();
      }
      break;
    case kGuestLimitedAlert:
      if (right) {
        if (hooks_.showLoginPage) hooks_.showLoginPage();
      } else if (left) {
        leave();
      }
      break;
    default:
      break;
  }
}

// Whatever the field holds becomes the room's password, and the session opens again with it.
void RoomReconnector::enterPassword(CommandAlertView& alert) {
  if (hooks_.showWaiting) hooks_.showWaiting();
  const std::string password = alert.stringOfTextFieldText();
  // The hook may be unset or return no room; the password then goes only to the mic status record
  // below.
  if (const auto room = hooks_.room ? hooks_.room() : nullptr) {
    room->roomPwd = password;
    liveManager_->setUserInputedRoomPwd(password, room->roomId);
  }
  liveManager_->setMicStutasRoomItemPwd(password);
  // Comes last, so that the password is stored everywhere before the session opens. If the room
  // asks for one again, askPassword shows its second title.
  liveManager_->reopenSession();
}
