// The room screen's server requests and its handling of room events.
#include <any>

#include "dataservice/QVRoomItem.h"
#include "dataservice/ResponseItem.h"
#include "dataservice/UserManager.h"
#include "liveroom/LiveRoomCenter.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/NewsItem.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "liveroom/RoomChatLines.h"
#include "liveroom/RoomEventFields.h"
#include "liveroom/RoomFollowControl.h"
#include "liveroom/RoomGiftDisplay.h"
#include "liveroom/RoomScreenNotifications.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/Label.h"
#include "roomkit/RoomActivities.h"
#include "screens/QVSlideSwitchView.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/CqsSessionManager.h"
#include "signalling/PresentGoodsItem.h"

namespace {

// The rolling news' text size.
constexpr float kNewsTextSize = 17.0F;

using liveroom::center;
using liveroom::dictionaryOf;
using liveroom::intOf;

// Gives null for a missing key, a value of another type and a stored null pointer alike, so
// callers need one check. The pointer form of any_cast returns null on a type mismatch instead of
// throwing.
std::shared_ptr<QVRoomItem> roomUnder(const platform::Notification& n, const char* key) {
  const auto it = n.userInfo.find(key);
  if (it == n.userInfo.end()) return nullptr;
  if (const auto* room = std::any_cast<std::shared_ptr<QVRoomItem>>(&it->second)) return *room;
  return nullptr;
}

// Passes over entries that are not rooms or are null, then lets the first real room decide. With
// an empty wantedId that room is returned whatever its id; with "77" wanted and room "88" found
// first, the result is null even if "77" follows. A room without an id counts as "" and so never
// matches a non-empty wantedId.
std::shared_ptr<QVRoomItem> firstRoomOf(const ResponsePtr& response, const std::string& wantedId) {
  if (!response || !response->returnDataArray) return nullptr;
  for (const auto& entry : *response->returnDataArray) {
    const auto* room = std::any_cast<std::shared_ptr<QVRoomItem>>(&entry);
    if (!room || !*room) continue;
    if (wantedId.empty() || (*room)->roomId.value_or("") == wantedId) return *room;
    return nullptr;  // only the first result counts
  }
  return nullptr;
}

}  // namespace

// ---- Observation ------------------------------------------------------------------------------------

void QVLiveRoomViewController::observe(const char* name, Handler handler) {
  // The handler is bound weakly, so the observation does not keep the screen alive. The token goes
  // into observers_, which addNotification empties before it registers again.
  observers_.push_back(center().observe(name, nullptr, platform::bindWeak(weakSelf(), handler)));
}

void QVLiveRoomViewController::addNotification() {
  // Tokens from an earlier call go first; otherwise a second call would leave two registrations
  // and run each handler twice for one event.
  observers_.clear();
  using S = QVLiveRoomViewController;
  // The boards' lines first: a gift's line is written before its animation is chosen.
  chatLines_->start();
  giftDisplay_->start();
  observe(GoToLoginControllerNotificationName, &S::onReceivedGoToLoginControllerNotification);
  observe(QVLiveUserStatusChangedNotificationName, &S::onReceivedGotUserStatusChangedNotification);
  observe(QVLiveGotPresentMessageNotificationName, &S::onReceivedGotPresentItemNotification);
  observe(QVLiveGotMicUsersNotificationName, &S::onReceivedGotQVLiveGotMicUsersNotification);
  observe(QVLiveRecoverCurrentPlayNotificationName, &S::onReceivedRecoverCurrentPlay);
  observe(QVLiveVideoTypeCountChangedNotificationName, &S::onReceivedQVLiveVideoTypeCountChangedNotification);
  observe(CqsSessionManagerRoomInfoGotNotification, &S::requestCasAddrSuccess);
  observe(CqsSessionManagerRoomInfoRequestFailNotification, &S::requestCasAddrFailed);
  observe(QVLiveCASLoginSuccessNotificationName, &S::onReceivedCASLoginNotification);
  observe(UserLoginSuccessNotification, &S::onReceivedUserloginSuccessNotification);
  observe(QVLiveSendDailyVotesGiftFailNotificationName, &S::onReceiveSendDailyGiftFailNotice);
  observe(ChatModeNeedChangedNotification, &S::onReceivedChatModeNeedChange);
  // Recharge prompts and the lottery badge.
  observe(QVLiveInsufficientFundNotificationName, &S::onReceiveInsufficientFundNotification);
  observe(LuckyDrawEntranceBadgeShowStateNotification, &S::onReceivedLotteryBadgeStateNotification);
  // The activity manager's room prompts come to the room screen made last.
  RoomActivities::shared().activityManager->setRoomAlertDelegate(weakSelf());
  followControl_->start();
  reconnector_->start();
}

// ---- Requests --------------------------------------------------------------------------------------------

void QVLiveRoomViewController::sendRoomNameRequest() {
  // A room that already has a non-empty name is not searched for again.
  if (!roomItem_ || (roomItem_->roomName && !roomItem_->roomName->empty())) return;
  // The failure callback does nothing: the room simply stays without a name until this request is
  // made again.
  services_->searchRoom(roomItem_->roomId.value_or(""), weakSelf(),
                        platform::bindWeak(weakSelf(), &QVLiveRoomViewController::requestRoomNameSuccess),
                        [](const ResponsePtr&) {});
}

// The answer goes to requestRoomInfoSuccess, and a failure is ignored, leaving the room as it was.
void QVLiveRoomViewController::sendRoomInfoRequest() {
  if (!roomItem_) return;
  services_->roomInfo(roomItem_->roomId.value_or(""), weakSelf(),
                      platform::bindWeak(weakSelf(), &QVLiveRoomViewController::requestRoomInfoSuccess),
                      [](const ResponsePtr&) {});
}

// Takes no callbacks, unlike the two requests above. The outcome reaches requestCasAddrSuccess or
// requestCasAddrFailed as a notification, so addNotification has to run before this request.
void QVLiveRoomViewController::sendCasAddrRequest() {
  if (roomItem_) services_->requestCasAddr(roomItem_->roomId.value_or(""));
}

// A search by id may answer with another room first ("123" finds "1234"): only a result with the
// requested id names the room, and only its name is taken.
void QVLiveRoomViewController::requestRoomNameSuccess(const ResponsePtr& response) {
  if (!roomItem_) return;
  // Compares with the id the screen holds now, not the one it held when the search went out, so a
  // late answer for an earlier room cannot rename the present one.
  const auto found = firstRoomOf(response, roomItem_->roomId.value_or(""));
  if (!found || !found->roomName) return;
  // The name is written to the shared room item first, because publishRoom and updateRoomName
  // below both work from the screen's room and would otherwise pass on the old one.
  roomItem_->roomName = found->roomName;
  publishRoom();
  if (roomNameLabel_) roomNameLabel_->setText(*found->roomName);
  if (const auto& state = liveManager_->roomMicStatus()) state->updateRoomName(*roomItem_);
}

void QVLiveRoomViewController::requestRoomInfoSuccess(const ResponsePtr& response) {
  if (!services_->checkNetIsEnable() || !roomItem_) return;
  // The empty id accepts the first room in the answer without comparing it with roomItem_.
  const auto item = firstRoomOf(response, "");
  if (!item) return;
  // The flag is set on the first answer a guest gets, whether or not its alert field is "1". While
  // it stays set, later answers neither close an open alert nor prompt again.
  if (!services_->isLogin() && !isShowUserFullAlert_) {
    isShowUserFullAlert_ = true;
    alertViewExist();
    if (item->alert.value_or("") == "1") {
      showAlert("游客已满", std::string("接待游客已满，请登录后获取进入资格"), 0, kGuestsFullAlert, "稍后再说",
                "现在登录");
    }
  }
  // Reached by guests who were just shown the prompt as well: the alert does not hold back the
  // song layout or the room update.
  loadRequestSongLayoutWithRoomItem(*item);
  liveManager_->updateCurrentRoomItem(item, false);
}

// ---- Chat-server address ------------------------------------------------------------------------------

void QVLiveRoomViewController::requestCasAddrSuccess(const platform::Notification& n) {
  const auto item = roomUnder(n, CqsSessionManagerRoomInfoGotNotificationItemKey);
  // Session notifications are not addressed to one screen, so an answer about another room is
  // dropped here. The ids are compared as optionals, which means a missing id differs from an
  // empty one.
  if (!item || !roomItem_ || item->roomId != roomItem_->roomId) return;
  if (services_->checkNetIsEnable()) {
    liveManager_->updateCurrentRoomItem(item, true);
  } else {
    // An address is of no use without a network, so this takes the disconnect path as a lost
    // connection. requestCasAddrFailed takes the same path with kNoChatServer, which keeps the two
    // causes apart.
    dealDisconnectFromSrvWithType(kConnectionLost, std::nullopt);
  }
}

void QVLiveRoomViewController::requestCasAddrFailed(const platform::Notification& n) {
  const auto item = roomUnder(n, CqsSessionManagerRoomInfoRequestFailNotificationItemKey);
  if (!item || !roomItem_ || item->roomId != roomItem_->roomId) return;
  dealDisconnectFromSrvWithType(kNoChatServer, std::nullopt);
}

// ---- Gifts ---------------------------------------------------------------------------------------------

void QVLiveRoomViewController::onReceiveSendDailyGiftFailNotice(const platform::Notification& n) {
  // The text travels as the notification's object; an object of any other type is ignored and no
  // alert appears.
  if (const auto* text = std::any_cast<std::string>(&n.object)) showAutoDismissTextAlert(*text);
}

// ---- World gift news ---------------------------------------------------------------------------------

void QVLiveRoomViewController::onReceivedGotPresentItemNotification(const platform::Notification& n) {
  // Two checks are needed: value() gives a null pointer when there is no such entry, and the
  // shared pointer it finds may itself be null.
  const auto* item = n.value<std::shared_ptr<const PresentGoodsItem>>(LIVEMANAGER_PRESENT_ITEM_KEY);
  if (!item || !*item) return;
  NewsItem news;
  news.presentGoodsItem = *item;
  news.sizeOfText = kNewsTextSize;
  news.moveStatus = 1;
  news.moveSpeed = 2;
  news.playCount = 1;
  // The rolling view is made for the first gift and then reused. If its layout cannot be loaded,
  // this piece of news is dropped and the next gift tries again.
  if (!rollingView_) {
    rollingView_ = QVRollingNewsView::loadFromLayout();
    if (!rollingView_) return;
    // The news runs over other content, so it takes no touches and leaves them to the views
    // beneath.
    rollingView_->setUserInteractionEnabled(false);
    rollingView_->setDelegate(weakSelf());
    rollingView_->setBackgroundColor(platform::ui::Color::clear());
  }
  // The parent is compared on each gift, not just at creation, so the rolling view moves over when
  // worldGiftInfoBackgroundView_ has been replaced since.
  if (worldGiftInfoBackgroundView_ && rollingView_->superview() != worldGiftInfoBackgroundView_) {
    worldGiftInfoBackgroundView_->addSubview(rollingView_);
  }
  // The item is added before the animation starts, so the first start already has something to
  // show.
  rollingView_->addMessageItem(news);
  rollingView_->startAnimationText();
}

// ---- Room state ----------------------------------------------------------------------------------------

void QVLiveRoomViewController::onReceivedGotUserStatusChangedNotification(const platform::Notification& /*n*/) {
  if (roomInfoLiteViewController_) roomInfoLiteViewController_->updateTableViewData();
}

void QVLiveRoomViewController::onReceivedGotQVLiveGotMicUsersNotification(const platform::Notification& /*n*/) {
  // The video moves first; the chat receiver and the performer panel are refreshed after it, so
  // they follow the microphone the room has settled on.
  scrollVideoToValidMicUser();
  if (chatViewController_) chatViewController_->loadUserSelectInfoWithRefreshMode(ReceiverRefresh::kPickAnew);
  if (anchorInfoDisplayViewController_) {
    anchorInfoDisplayViewController_->updateInfoDictUserId();
    anchorInfoDisplayViewController_->updateFollowButtonTitleNeedRefreshUserInfo(true);
  }
  // After a failed recharge the service account is looked for among the microphone users, so the
  // attempt has to wait for their list. privateChatToService reads the microphones again when it
  // runs a second later, not as they were at this moment.
  if (isFromRechargeFailed_) {
    platform::RunLoop::main().performAfterDelay(self(), "privateChatToService", platform::seconds(1.0),
                                                &QVLiveRoomViewController::privateChatToService);
  }
}

void QVLiveRoomViewController::onReceivedCurrentUserOnMicChangedNotification(const platform::Notification& /*n*/) {
  // Passing false keeps the overlay shown and only places the performer panel anew. In a parent
  // 300 high, a panel of 60 goes to y = 240 when someone is on the current microphone and to 300,
  // just out of sight, when nobody is. The animation stops the hide timer and its completion arms
  // it again, so the countdown runs from the end of the move. A hidden overlay is left alone.
  if (isShowingOnMicUserInfoPannel_) {
    restartControlTimer();
    animationForControlViewWithSwitchNeeded(false);
  }
  // Done even while the overlay is hidden, so the panel already shows the right performer when it
  // next slides in.
  if (anchorInfoDisplayViewController_) {
    anchorInfoDisplayViewController_->updateFollowButtonTitleNeedRefreshUserInfo(false);
    anchorInfoDisplayViewController_->updateMicUserInfo();
  }
  if (chatViewController_) {
    chatViewController_->loadUserSelectInfoWithRefreshMode(ReceiverRefresh::kPickAnew);
    chatViewController_->setUserListBackgroundViewShowInAlpha(1.0F);
  }
}

void QVLiveRoomViewController::onReceivedQVLiveVideoTypeCountChangedNotification(const platform::Notification& n) {
  const platform::UserInfo dict = dictionaryOf(n);
  const auto count = static_cast<uint8_t>(intOf(dict, "kVideoTypeCountChangedKey"));
  if (mediaViewController_) {
    mediaViewController_->setMediaPlayerNumber(count);
    // The number is read back from the controller, so the layout follows what it has stored rather
    // than the raw count.
    mediaViewController_->showMediaPlayerWithPlayerNumber(mediaViewController_->mediaPlayerNumber());
  }
  if (anchorInfoDisplayViewController_) {
    anchorInfoDisplayViewController_->updateMicUserInfo();
    // With one video there is no index worth showing: a count of 1 hides the image, and any other
    // count shows it.
    anchorInfoDisplayViewController_->setMicIndexImageViewStatusIsShow(count != 1);
  }
  // Despite its name, the notification carries the count as text, not a yes or no: three videos
  // send "3". An observer has to compare with "1" to recognise a single microphone.
  center().post(platform::Notification{kIsSingleMicRoom, nullptr, std::to_string(count), {}});
}

void QVLiveRoomViewController::onReceivedChatModeNeedChange(const platform::Notification& n) {
  const auto* mode = std::any_cast<std::string>(&n.object);
  if (!mode) return;
  // Mode "1" selects tab 0 and mode "2" tab 1. Anything else becomes -1 and is dropped on the next
  // line, which also keeps a negative value from turning into a huge index in the cast to size_t.
  const int tab = *mode == "1" ? 0 : *mode == "2" ? 1 : -1;
  if (tab < 0) return;
  if (slideSwitchView_) {
    slideSwitchView_->setCurrentIndex(static_cast<std::size_t>(tab));
  } else {
    tabSelectedWithIndex(tab);
  }
}

void QVLiveRoomViewController::onReceivedCASLoginNotification(const platform::Notification& /*n*/) {
  // A delay of zero still goes through the run loop, so the indicator is hidden after this
  // notification has been handled, not in the middle of it. onReceivedRecoverCurrentPlay hides it
  // directly.
  platform::RunLoop::main().performAfterDelay(self(), "hideWaitingIndicator", platform::seconds(0),
                                              &QVLiveRoomViewController::hideWaitingIndicator);
}

void QVLiveRoomViewController::onReceivedRecoverCurrentPlay(const platform::Notification& /*n*/) {
  hideWaitingIndicator();
}

// ---- Login from the room -------------------------------------------------------------------------------

void QVLiveRoomViewController::onReceivedGoToLoginControllerNotification(const platform::Notification& /*n*/) {
  // Registered before the login screen opens, so a session reopened by that login is not missed.
  // Assigning to the single member replaces an earlier registration, so asking for the login twice
  // does not run the handler twice.
  reopenObserver_ =
      center().observe(QVLiveCASReopenNotificationName, nullptr,
                       platform::bindWeak(weakSelf(), &QVLiveRoomViewController::onReceivedReopenCASNotification));
  if (auto login = context_->router->screenFor(LoginRoute{RemindLoginViewController::PushType::kScreen, weakSelf()}))
    customPushViewController(login);
}

void QVLiveRoomViewController::onReceivedReopenCASNotification(const platform::Notification& /*n*/) {
  // The view model learns of the login before the flower count, the follow state and the follow
  // button are loaded again for the account that is now in use.
  context_->viewModel->loggedIn.set(services_->isLogin());
  // The indicator stays up while the chat session comes back; onReceivedCASLoginNotification or
  // onReceivedRecoverCurrentPlay takes it down.
  showWaitingIndicator();
  if (const auto& flowers = giftDisplay_->flowerSendViewController()) flowers->loadFlowerNumberView();
  followControl_->reloadFollowState();
  if (anchorInfoDisplayViewController_)
    anchorInfoDisplayViewController_->updateFollowButtonTitleNeedRefreshUserInfo(true);
  // Ends the observation after one reopening; later ones are ignored until
  // onReceivedGoToLoginControllerNotification registers again. It stands last because it drops the
  // registration that led to this call.
  reopenObserver_ = {};
}

// Updates only the login state and the chat input. The follow state and flower count wait for
// onReceivedReopenCASNotification.
void QVLiveRoomViewController::onReceivedUserloginSuccessNotification(const platform::Notification& /*n*/) {
  context_->viewModel->loggedIn.set(services_->isLogin());
  if (chatViewController_) chatViewController_->setShadowTextFieldHidden(true);
}

// Shows the confirmation and changes no state; the login's effects on the room come through the
// notification handlers above.
void QVLiveRoomViewController::userLoginSuccessDelegate() { showAutoDismissTextAlert(std::string("登录成功")); }
