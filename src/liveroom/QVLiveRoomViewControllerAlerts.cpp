// The room screen's alerts and their answers, the hand-over of connection failures to its
// RoomReconnector, and the leaving of the room.
#include <algorithm>
#include <array>

#include "dataservice/QVRoomItem.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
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
  // The alert gets only a weak reference to this screen, so an open alert does not keep a left
  // room alive. If no alert can be created the caller gets null and nothing is shown.
  auto alert = CommandAlertView::create(title, message, weakSelf(), type);
  if (!alert) return nullptr;
  // commandAlert picks the action for an answer by this tag, so it is set before the alert becomes
  // visible.
  alert->setTag(tag);
  if (left) alert->setLeftButtonTitle(*left, std::nullopt, std::nullopt);
  if (right) alert->setRightButtonTitle(*right, std::nullopt, std::nullopt);
  alert->show();
  return alert;
}

// Tests the type of the top controller, not its identity, so another room screen on top also
// counts. Without a navigation controller the answer is false.
bool QVLiveRoomViewController::roomScreenIsOnTop() const {
  const auto navigation = navigationController();
  if (!navigation) return false;
  const auto top = navigation->topViewController();
  if (!std::dynamic_pointer_cast<QVLiveRoomViewController>(top)) return false;
  const auto key = ui::Application::shared().keyWindow();
  // A key window at or above the alert level covers the room; having no key window counts as
  // uncovered.
  return !key || key->windowLevel() < kAlertWindowLevel;
}

// ---- Connection failures ------------------------------------------------------------------------------

std::shared_ptr<RoomReconnector> QVLiveRoomViewController::makeReconnector() {
  // The screen holds the reconnector through reconnector_, so hooks that captured the screen
  // strongly would form a cycle and neither would be freed.
  const auto weak = weakSelf();
  // Wraps a member function so that the screen is locked for the length of the call; once the
  // screen is gone the hook does nothing.
  const auto call = [weak](void (QVLiveRoomViewController::*fn)()) {
    return [weak, fn] {
      if (auto screen = weak.lock()) (screen.get()->*fn)();
    };
  };
  RoomReconnector::Hooks hooks;
  hooks.retry = call(&QVLiveRoomViewController::initRequests);
  hooks.leave = call(&QVLiveRoomViewController::leaveFromAlert);
  hooks.showWaiting = call(&QVLiveRoomViewController::showWaitingIndicator);
  hooks.showLoginPage = call(&QVLiveRoomViewController::showLoginPage);
  hooks.isOnTop = [weak] {
    const auto screen = weak.lock();
    return screen && screen->roomScreenIsOnTop();
  };
  // Reads roomItem_ at each call instead of copying it now, so a later change of room is seen.
  // Gives null once the screen is gone.
  hooks.room = [weak] {
    const auto screen = weak.lock();
    return screen ? screen->roomItem_ : nullptr;
  };
  return RoomReconnector::make(liveManager_, services_, std::move(hooks));
}

// Needs reconnector_ to be set already. What it decides comes back to this screen through the
// hooks given in makeReconnector.
void QVLiveRoomViewController::dealDisconnectFromSrvWithType(int32_t type, const std::optional<std::string>& msg) {
  reconnector_->dealDisconnectFromSrvWithType(type, msg);
}

void QVLiveRoomViewController::showDisconnectAlertWithMsg(const std::optional<std::string>& msg) {
  reconnector_->showDisconnectAlertWithMsg(msg);
}

void QVLiveRoomViewController::showGuestLoginLimitedAlertIfNeeded() {
  reconnector_->showGuestLoginLimitedAlertIfNeeded();
}

// ---- Alert answers --------------------------------------------------------------------------------------

void QVLiveRoomViewController::commandAlertView(CommandAlertView& /*alert*/, int64_t /*index*/) {
  manageraUserAlert_.reset();
}

// Compares addresses, so dismissing some other alert leaves the login reminder and its state
// alone.
void QVLiveRoomViewController::commandAlertDidDismissWithAlert(CommandAlertView& alert) {
  if (alertToLoginView_.get() == &alert) {
    cleanAlertLoginView();
    alertToLoginView_.reset();
  }
}

void QVLiveRoomViewController::commandAlert(CommandAlertView& alert, int64_t index) {
  const bool right = index == CommandAlertView::kRightButtonIndex;
  const bool left = index == CommandAlertView::kLeftButtonIndex;
  // The login reminder is recognised by address before the tags are looked at, and the return
  // below keeps its answer out of the switch.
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
    case kLoginAlert:
      if (right) showLoginPage();
      break;
    case kMobileNetworkAlert:
      // Cleared for either button, since the question is no longer open.
      askingMobileNetwork_ = false;
      if (right) {
        // Consent is stored before the requests are started again, so that they run with it
        // already in place.
        liveManager_->allowEnterRoomIn3GMode = true;
        initRequests();
      } else if (left) {
        leaveFromAlert();
      }
      break;
    case kServiceRoomAlert:
      if (right) loadingServiceCenterRoom();
      break;
    case kGuestsFullAlert:
      if (right) {
        if (auto login =
                context_->router->screenFor(LoginRoute{RemindLoginViewController::PushType::kRoomAlert, weakSelf(),
                                                       weakSelf(), RemindLoginViewController::DragBack::kOff})) {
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
      // Cleared whichever button was pressed, so the answered alert is no longer marked as due
      // when the screen appears.
      needShowKickedAlertViewWhenAppear_ = false;
      if (right) onClickedShowNobilityInfoViewWithTwoPopLevel();
      if (left) onClickedShutdownButton();
      break;
    // Unlike the kicked alert, the left button here does not leave the room.
    case kMutedAlert:
      needShowKickedAlertViewWhenAppear_ = false;
      if (right) onClickedShowNobilityInfoViewNormal();
      break;
    // Recharge prompt.
    case kRechargeAlert:
      if (right) {
        platform::Analytics::shared().event("enterEncharge", {{"label", "送礼物不足充值"}});
        // The recharge type comes from a member, so it has to be set before this alert is
        // answered.
        tapAlertJumpToRechargeViewControllerWithType(jumpToRechargeViewControllerType_);
      }
      break;
    default:
      break;
  }
}

void QVLiveRoomViewController::showLoginPage() {
  // Keeps the index within 0 to 7: -1 becomes 0 and 9 becomes 7. kAlertViewList therefore needs at
  // least eight entries.
  const auto position = static_cast<size_t>(std::clamp(alertViewPosition_, 0, 7));
  platform::Analytics::shared().event("login", {{"label", kAlertViewList[position]}});
  // The login page is not pushed here; opening it is left to whoever observes this notification.
  platform::NotificationCenter::defaultCenter().post(GoToLoginControllerNotificationName);
}

// ---- Leaving -----------------------------------------------------------------------------------------------

// The leave sequence closes the players and posts that they closed, once.
void QVLiveRoomViewController::leaveFromAlert() { onClickedBackButton(); }

// Ends the room session but does not touch the navigation stack; removing the screen is up to the
// caller.
void QVLiveRoomViewController::closeRoom() {
  // A retry still pending would reopen the room after it was left.
  clean();
  // The players are closed before the notification goes out, because it tells observers that this
  // has already happened.
  liveManager_->closeAllPlayers();
  liveManager_->cleanContactUserlist();
  platform::NotificationCenter::defaultCenter().post(QVLivePlayerHasClosedNotificationName);
  // Without a room item no stay is logged; an item without an id is logged with an empty one.
  if (roomItem_) logStay(roomItem_->roomId.value_or(""));
}

// The login hub over the room was skipped: it pops itself and this screen.
void QVLiveRoomViewController::closeliveRoomInLoginView() { closeRoom(); }

void QVLiveRoomViewController::onClickedShutdownButton() {
  // Popping may release the last other owner of this screen, and members are still used
  // afterwards, so a reference is held until the end.
  auto keepAlive = self();
  closeRoom();
  if (layer_ >= 1) {
    customPopViewControllerWithLevel(layer_, true);
    // Reset so that a second call does not pop the same levels again; it takes the branch below,
    // which pops only if this very screen is on top.
    layer_ = 0;
  } else if (auto navigation = navigationController(); navigation && navigation->topViewController() == keepAlive) {
    customPopViewController();
  }
}

// The stay is the current time minus the manager's startTime, in milliseconds and sent as text: a
// start at 1000 and a call at 61000 log "60000". startTime must come from the same clock as nowMs.
void QVLiveRoomViewController::logStay(const std::string& roomId) {
  services_->logRoomLive(kStayLogAction,
                         {roomId, std::to_string(services_->nowMs() - liveManager_->startTime), std::string()});
}
