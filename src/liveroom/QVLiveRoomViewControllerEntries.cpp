// The room screen's ways to the VIP centre, the recharge screens and the service staff.
#include "dataservice/QVRoomItem.h"
#include "dataservice/RechargeEntry.h"
#include "dataservice/UserItem.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "platform/NotificationCenter.h"
#include "screens/QVSlideSwitchView.h"
#include "signalling/SendMessageItem.h"

namespace {

// Who gets the automatic message to the service staff.
constexpr int64_t kServiceRedDiamondLevel = 2;

}  // namespace

// Looks only at the length and the first two characters: "20123" passes, while "2012" (too short)
// and "12034" (wrong start) do not. An empty microphone, given as nullopt, is never a service
// account.
bool QVLiveRoomViewController::isServiceAccount(const std::optional<std::string>& userId) {
  return userId && userId->size() == 5 && userId->rfind("20", 0) == 0;
}

// A guest gets the login prompt and goes no further. For a logged-in user the router builds the
// VIP centre on its red diamond page; when it returns no screen, the tap has no effect.
void QVLiveRoomViewController::onRedDiamondBtnClicked() {
  if (!services_->isLogin()) {
    showLoginAlert();
    return;
  }
  // Without a room, or with a room that has no id, the route carries an empty id and the VIP
  // centre is still asked for.
  const std::string roomId = roomItem_ ? roomItem_->roomId.value_or("") : "";
  if (auto vip = context_->router->screenFor(
          VipCenterRoute{roomId, liveManager_->availableMicUserIDs(), VipCenterRoute::Page::kRedDiamonds})) {
    customPushViewController(vip);
  }
}

// Unlike onRedDiamondBtnClicked, this does not ask for a login first, and it takes the room id
// from the live manager rather than from roomItem_.
void QVLiveRoomViewController::onClickedShowNobilityInfoViewNormal() {
  if (auto vip = context_->router->screenFor(VipCenterRoute{
          liveManager_->currentRoomID(), liveManager_->availableMicUserIDs(), VipCenterRoute::Page::kNobility})) {
    customPushViewController(vip, true);
  }
}

// The user was put out of the room: the room stops before the VIP centre opens; coming back
// shows it stopped, and its exit leaves it.
void QVLiveRoomViewController::onClickedShowNobilityInfoViewWithTwoPopLevel() {
  // Both values are copied before the teardown below, so the route describes the room as it was
  // while still running. Reading them after clean() would make the route depend on what the
  // teardown leaves behind.
  const std::string roomId = liveManager_->currentRoomID();
  const std::string anchors = liveManager_->availableMicUserIDs();
  clean();
  liveManager_->closeAllPlayers();
  liveManager_->cleanContactUserlist();
  if (auto vip = context_->router->screenFor(VipCenterRoute{roomId, anchors, VipCenterRoute::Page::kNobility})) {
    customPushViewController(vip, std::function<void()>([] {}));
  }
}

void QVLiveRoomViewController::onRechargeBtnClicked() {
  if (services_->isLogin()) {
    enterRechargePage();
  } else {
    showLoginAlert();
  }
}

// Reads the current user without a login check of its own; onRechargeBtnClicked makes that check
// before calling. The route carries no amount here, whereas enterRechargePageWithKuvCoins may pass
// one.
void QVLiveRoomViewController::enterRechargePage() {
  const std::string isIAPPage = services_->currentUser()->isIAPPage;
  const std::string roomId = roomItem_ ? roomItem_->roomId.value_or("") : "";
  if (auto screen = context_->router->screenFor(RechargeRoute{RechargeRoute::entryFor(isIAPPage), roomId,
                                                              liveManager_->availableMicUserIDs(), std::nullopt})) {
    customPushViewController(screen);
  }
}

void QVLiveRoomViewController::enterRechargePageWithKuvCoins(const std::string& amount) {
  const std::string isIAPPage = services_->currentUser()->isIAPPage;
  // One answer decides two route fields together: with the chooser the amount travels along with
  // Offer::kShortfall, otherwise the amount is dropped and the offer is kNone. Keep the two in
  // step when changing either.
  const bool modeChooser = rechargeOpensModeChooser(isIAPPage);
  const std::string roomId = roomItem_ ? roomItem_->roomId.value_or("") : "";
  // Only the payment-mode chooser takes the shortfall.
  const std::optional<std::string> shortfall = modeChooser ? std::optional<std::string>(amount) : std::nullopt;
  if (auto screen = context_->router->screenFor(
          RechargeRoute{RechargeRoute::entryFor(isIAPPage), roomId, liveManager_->availableMicUserIDs(), shortfall,
                        modeChooser ? RechargeRoute::Offer::kShortfall : RechargeRoute::Offer::kNone})) {
    customPushViewController(screen);
  }
}

// Inside the service room there is nowhere to go, so a one-button notice ends the matter.
// Elsewhere this only asks: the alert carries kServiceRoomAlert as its tag, and no room change
// happens in this method.
void QVLiveRoomViewController::onServiceBtnClicked() {
  alertViewExist();
  if (roomItem_ && roomItem_->roomId.value_or("") == kServiceRoomId) {
    if (auto notice = CommandAlertView::create("温馨提示", std::string("您当前正在客服房间中！"), {},
                                               CommandAlertView::kOneButtonType)) {
      notice->show();
    }
    return;
  }
  showAlert("温馨提示", std::string("您确定要离开当前房间进入客服房间吗?"), 0, kServiceRoomAlert);
}

// After a failed recharge: a user of some standing writes to the service account on a
// microphone (current, right, left), once per screen.
void QVLiveRoomViewController::privateChatToService() {
  // Cleared before the early returns below. onReceivedGotQVLiveGotMicUsersNotification schedules
  // this method only while the flag is set, so a try that finds no service account is not repeated
  // by the next microphone list.
  isFromRechargeFailed_ = false;
  const auto user = services_->currentUser();
  // Either standing is enough: level 2 without nobility goes on, and so does level 0 with
  // nobility. Only a user below level 2 whose nobility is 0 stops here.
  if (user->redDiamondLevel < kServiceRedDiamondLevel && user->nobility == 0) return;
  const int32_t current = liveManager_->currentMicIndex();
  std::optional<std::string> service;
  // The current microphone comes first because it needs no change of index and no notification;
  // the other two branches move the room to another microphone.
  if (isServiceAccount(liveManager_->currentMicUserID())) {
    service = liveManager_->currentMicUserID();
    if (mediaViewController_) mediaViewController_->scrollToPage(current, false);
  } else if (isServiceAccount(liveManager_->rightMicUserID())) {
    service = liveManager_->rightMicUserID();
    // The three microphones form a ring with the right one a step ahead, so from index 2 the right
    // neighbour is (2 + 1) % 3 = 0.
    const int32_t index = (current + 1) % 3;
    if (mediaViewController_) mediaViewController_->scrollToPage(index, false);
    // Stored before the notification goes out, so an observer that reads the index finds the new
    // one.
    liveManager_->setCurrentMicIndex(index);
    platform::NotificationCenter::defaultCenter().post(ChangeRightMicToCurrentMicNotificationName);
  } else if (isServiceAccount(liveManager_->leftMicUserID())) {
    service = liveManager_->leftMicUserID();
    // The left neighbour is one step back, written as two steps forward to stay in range: from
    // index 0 it gives 2, where (0 - 1) % 3 would be -1 in C++.
    const int32_t index = (current + 2) % 3;
    if (mediaViewController_) mediaViewController_->scrollToPage(index, false);
    liveManager_->setCurrentMicIndex(index);
    platform::NotificationCenter::defaultCenter().post(ChangeLeftMicToCurrentMicNotificationName);
  }
  if (!service) return;
  // Tab 1 comes forward before the message is sent, through the switch view when there is one and
  // directly otherwise, as in onReceivedChatModeNeedChange.
  if (slideSwitchView_) {
    slideSwitchView_->setCurrentIndex(1);
  } else {
    tabSelectedWithIndex(1);
  }
  // The conversion has digits to read because isServiceAccount accepted the id, which therefore
  // begins with "20".
  liveManager_->sendMessage(kServiceMessage, std::stoll(*service), true);
  // The user's own line, shown at once on the private board.
  auto own = std::make_shared<SendMessageItem>();
  // A copy of the user, so the line on the board keeps the sender as they were when it was
  // written.
  own->srcUserItem = std::make_shared<UserItem>(*user);
  auto serviceUser = std::make_shared<UserItem>();
  // Only the id is filled in for the receiver; the other fields keep their defaults.
  serviceUser->userID = *service;
  own->dstUserItem = std::move(serviceUser);
  own->message = kServiceMessage;
  own->isPrivate = true;
  showChatMessageWithSendMessageItem(own);
}
