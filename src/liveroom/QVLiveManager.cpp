/*
 * Holds the live room the user is in and links the screens to the room state (roomMicStatus_), the
 * media side and the application's lifecycle. setCurrentRoomItem builds a new room state and
 * observes its properties; updateCurrentRoomItem refreshes it and, when the chat connection is to
 * be handled, subscribes to the session notifications first. Accessors and sends pass to the room
 * state and give an empty answer or do nothing while there is none. closeAllPlayers takes the room
 * down, whereas going to the background stops media and sessions but keeps the room state for the
 * return. Entered passwords and contacts outlive a room change.
 */
#include "liveroom/QVLiveManager.h"

#include <algorithm>

#include "liveroom/DefaultLiveRoomServices.h"
#include "liveroom/LiveRoomCenter.h"
#include "liveroom/LiveRoomNotifications.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "signalling/CasSessionNotifications.h"

namespace {

using liveroom::center;

// "0" is the id of the "everyone" entry from getAllUserRefUserItem, so it can't name a person on a
// mic; an empty id is no performer either.
bool isPerformerId(const std::string& id) { return !id.empty() && id != "0"; }

}  // namespace

std::shared_ptr<QVLiveManager> QVLiveManager::manager() {
  // Built on the first call and shared from then on. make() stays usable on its own for an
  // instance with other services.
  static const std::shared_ptr<QVLiveManager> instance = make(std::make_shared<DefaultLiveRoomServices>());
  return instance;
}

std::shared_ptr<QVLiveManager> QVLiveManager::make(std::shared_ptr<LiveRoomServices> services,
                                                   LiveRoomSettings settings) {
  // Registration waits until the shared_ptr exists: observe() binds weak_from_this(), which is
  // still empty inside the constructor, so handlers registered there would never reach the
  // manager.
  auto manager = std::make_shared<QVLiveManager>(std::move(services), std::move(settings));
  manager->registerApplicationNotifications();
  return manager;
}

QVLiveManager::QVLiveManager(std::shared_ptr<LiveRoomServices> services, LiveRoomSettings settings)
    : services_(std::move(services)), settings_(std::move(settings)) {}

QVLiveManager::~QVLiveManager() {
  // weak_from_this() has expired by now, so the clean-up works with the plain address. Observers
  // and delayed calls are filed under `this` and have to go before the object does.
  center().removeObserver(this);
  platform::RunLoop::main().cancelPerforms(this);
  if (roomMicStatus_) roomMicStatus_->cleanAll(this);
  if (mobileRTP_) mobileRTP_->closeMobileRTP();
}

void QVLiveManager::observe(const char* name, Handler handler) {
  // The handler is bound weakly, so an observation doesn't keep the manager alive and a
  // notification arriving after its end is not delivered to it.
  center().addObserver(this, name, nullptr, platform::bindWeak(weak_from_this(), handler));
}

void QVLiveManager::registerApplicationNotifications() {
  for (const char* name :
       {platform::UIApplicationWillResignActiveNotification, platform::UIApplicationDidBecomeActiveNotification,
        platform::UIApplicationDidEnterBackgroundNotification, platform::UIApplicationWillEnterForegroundNotification,
        platform::UIApplicationWillTerminateNotification}) {
    observe(name, &QVLiveManager::onApplicationEvent);
  }
}

void QVLiveManager::onApplicationEvent(const platform::Notification& n) {
  if (n.name == platform::UIApplicationWillResignActiveNotification) appWillResignActive();
  if (n.name == platform::UIApplicationDidBecomeActiveNotification) appDidBecomeActive();
  if (n.name == platform::UIApplicationDidEnterBackgroundNotification) appDidEnterBackground();
  if (n.name == platform::UIApplicationWillEnterForegroundNotification) appWillEnterForeground();
  // The manager lives until the process's statics go, after the media library's: a room still
  // playing then would close its players on a library already destroyed. It closes them now.
  if (n.name == platform::UIApplicationWillTerminateNotification) closeAllPlayers();
}

void QVLiveManager::addNotification() {
  // Starting from nothing makes this method repeatable: it runs on a connecting room update and on
  // each return to the foreground with a room, and without the removal a handler would be
  // registered twice and run twice per event.
  center().removeObserver(this);
  // The removal above also took off the lifecycle observers that make() had set. Without this line
  // the manager would no longer hear of background, foreground or termination.
  registerApplicationNotifications();
  observe(kUserStateChangedNotification, &QVLiveManager::onUserStateChanged);
  observe(kUserListOnMicChangedNotification, &QVLiveManager::onMicListChanged);
  observe(kVideoTypeCountChangedNotification, &QVLiveManager::onVideoTypeCountChanged);
  observe(kSystemMsgIDNotification, &QVLiveManager::onSystemMessage);
  observe(kInsufficientFundNotification, &QVLiveManager::onInsufficientFund);
  observe(kGetNewFlowerNumberNotification, &QVLiveManager::onNewFlowerNumber);
  observe(kPresentGoodsIDNotification, &QVLiveManager::onPresentGoods);
  observe(kPresentFlowersIDNotification, &QVLiveManager::onPresentFlowers);
  observe(kUserEnterOrLeaveIDNotification, &QVLiveManager::onUserEnterOrLeave);
  observe(QVLiveRecoverCurrentPlayNotificationName, &QVLiveManager::onRecoverCurrentPlay);
  observe(QVLiveCASDidDisconnectNotificationName, &QVLiveManager::onCasDisconnected);
  observe(QVLiveChangedLeftMicToCurrentNotificationName, &QVLiveManager::onChangedLeftMic);
  observe(QVLiveChangedRightMicToCurrentNotificationName, &QVLiveManager::onChangedRightMic);
  observe(kISendDailyVotesGiftSuccessNotification, &QVLiveManager::onDailyVotesGiftSuccess);
  observe(kISendDailyVotesGiftFailNotification, &QVLiveManager::onDailyVotesGiftFail);
  observe(kIReceiveDailyVotesGiftNotification, &QVLiveManager::onReceiveDailyVotesGift);
  observe(OpenCasSessionName, &QVLiveManager::onOpenCasSession);
  observe(StopCasSessionName, &QVLiveManager::onStopCasSession);
  // The media server's address arrives with the login and may change later (1057): slots
  // waiting for it start, and playing slots move to the new server.
  observe(QVLiveCASLoginSuccessNotificationName, &QVLiveManager::onCasLoginSuccess);
  observe(QVLiveCASDidChangeCmsNotificationName, &QVLiveManager::onMediaServerChanged);
}

void QVLiveManager::addObserverForRoomStatus() {
  if (!roomMicStatus_) return;
  // At most one observation of each property by the manager.
  roomMicStatus_->removeAllObservers(this);
  // The manager owns the room state, and the room state holds these callbacks. A strong capture
  // would close that circle and keep both alive, so each callback locks a weak pointer and does
  // nothing once the manager is gone.
  const std::weak_ptr<QVLiveManager> weak = weak_from_this();
  for (int32_t slot = 0; slot < QVRoomMicStatus::kSlotCount; ++slot) {
    roomMicStatus_->micItemProperty(slot).addObserver(this,
                                                      [weak](const auto&, const QVRoomMicStatus::MicUserPtr& item) {
                                                        if (auto self = weak.lock()) self->onMicItemChanged(item);
                                                      });
  }
  roomMicStatus_->presentItem().addObserver(this, [weak](const auto&, const QVRoomMicStatus::PresentPtr& item) {
    if (auto self = weak.lock()) self->onWorldGiftChanged(item);
  });
  // For the two lists only the fact of a change is passed on; the handlers take no value.
  roomMicStatus_->usersListProperty().addObserver(this, [weak](const auto&, const auto&) {
    if (auto self = weak.lock()) self->onUsersListChanged();
  });
  roomMicStatus_->waitingMicUsersListProperty().addObserver(this, [weak](const auto&, const auto&) {
    if (auto self = weak.lock()) self->onWaitingMicUsersListChanged();
  });
}

// ---- Room ---------------------------------------------------------------------------------------

void QVLiveManager::setCurrentRoomItem(const std::shared_ptr<QVRoomItem>& room,
                                       std::optional<std::string> targetUserID) {
  if (!room) return;
  // Setting the room that is already current changes nothing: players and sessions go on, and the
  // new targetUserID is ignored.
  if (roomMicStatus_ && roomMicStatus_->currentItemIsEqualTo(*room)) return;
  // The old room is closed while its state still exists, since closeAllPlayers needs it to clear
  // the playing flags and clean the sessions.
  if (roomMicStatus_) closeAllPlayers();
  // Entering a first room raises the counter once. Replacing a room raises it twice, for example
  // from 4 to 6, because closeAllPlayers counts too; so compare it for equality and don't read it
  // as a number of rooms.
  ++roomGeneration_;
  roomChatHistoryManager_ = std::make_shared<QVRoomChatHistoryManager>();
  const std::weak_ptr<QVLiveManager> weak = weak_from_this();
  roomMicStatus_ = QVRoomMicStatus::initWithRoomItem(
      services_, room, std::move(targetUserID), [weak](const std::string& roomId) -> std::optional<std::string> {
        // The room state asks for a password through this callback, by room id. With the manager
        // gone, or no password entered for that room, the answer is nullopt.
        auto self = weak.lock();
        return self ? self->loadUserInputedRoomPwdWithRoomID(roomId) : std::nullopt;
      });
  addObserverForRoomStatus();
}

void QVLiveManager::updateCurrentRoomItem(const std::shared_ptr<QVRoomItem>& room, bool needHandleCasConnection) {
  if (!roomMicStatus_) return;
  // The light path only copies new room data into the state and ignores a null room. The other
  // path hands the pointer on as it is, null included.
  if (!needHandleCasConnection) {
    if (room) roomMicStatus_->updateRoomInfo(*room);
    return;
  }
  // Subscribing comes before the update, so that a notification posted during it already finds its
  // handlers.
  addNotification();
  roomMicStatus_->updateRoomInfo(room, false);
}

// Takes the room down in a fixed order: playing flags, media, sessions, and only then the room
// state they depend on. The notification observers stay registered, and without a room the call
// still stops the media and resets the slot bookkeeping.
void QVLiveManager::closeAllPlayers() {
  if (roomMicStatus_) {
    for (int32_t slot : currentPreviousNext()) roomMicStatus_->setMicIsPlaying(false, slot);
  }
  stopMediaLib();
  // Has to run before the reset below: cleanAllSession reaches the sessions through roomMicStatus_
  // and would do nothing once that is null.
  cleanAllSession();
  roomMicStatus_.reset();
  roomChatHistoryManager_.reset();
  waitingForMedia_ = {};
  // The next room starts at slot 0 again, whichever slot was on show before.
  currentMicIndex_ = 0;
  ++roomGeneration_;
}

void QVLiveManager::cleanAllSession() {
  if (roomMicStatus_) roomMicStatus_->cleanAll(this);
}

void QVLiveManager::reopenSession() {
  if (roomMicStatus_) roomMicStatus_->reopen();
}

void QVLiveManager::setMicStutasRoomItemPwd(std::optional<std::string> password) {
  if (roomMicStatus_) roomMicStatus_->setCurrentRoomItemPwd(std::move(password));
}

void QVLiveManager::setUserInputedRoomPwd(const std::optional<std::string>& password,
                                          const std::optional<std::string>& roomID) {
  // Both values are needed. A second password for the same room replaces the first, and a missing
  // password leaves the remembered one in place; it does not erase it.
  if (password && roomID) roomPwdDict_[*roomID] = *password;
}

std::optional<std::string> QVLiveManager::loadUserInputedRoomPwdWithRoomID(const std::string& roomID) const {
  auto it = roomPwdDict_.find(roomID);
  if (it == roomPwdDict_.end()) return std::nullopt;
  return it->second;
}

// ---- Accessors ----------------------------------------------------------------------------------

std::array<int32_t, 3> QVLiveManager::currentPreviousNext() const {
  // The slot on show comes first, then its two neighbours; loops over this array therefore handle
  // the current performer before the others.
  return {currentMicIndex_, QVRoomMicStatus::getLastMicIndex(currentMicIndex_),
          QVRoomMicStatus::getNextMicIndex(currentMicIndex_)};
}

void QVLiveManager::setCurrentMicIndex(int32_t slot) {
  // An invalid slot is ignored and the previous index stays, so currentMicIndex_ can be used as a
  // slot without another check.
  if (QVRoomMicStatus::isValidSlot(slot)) currentMicIndex_ = slot;
}

std::string QVLiveManager::currentRoomID() const {
  // Without a room the three room texts are empty strings, while the mic user look-ups below
  // answer nullopt.
  return roomMicStatus_ ? roomMicStatus_->currentRoomID() : std::string();
}
std::string QVLiveManager::currentRoomName() const {
  return roomMicStatus_ ? roomMicStatus_->currentRoomName() : std::string();
}
std::string QVLiveManager::currentRoomUrlString() const {
  return roomMicStatus_ ? roomMicStatus_->currentRoomIconUrlString() : std::string();
}

std::optional<std::string> QVLiveManager::currentMicUserID() const {
  return roomMicStatus_ ? roomMicStatus_->getMicUserIDInMicIndex(currentMicIndex_) : std::nullopt;
}

std::optional<std::string> QVLiveManager::currentMicUserName() const {
  return roomMicStatus_ ? roomMicStatus_->getMicUserNameInMicIndex(currentMicIndex_) : std::nullopt;
}

std::optional<std::string> QVLiveManager::leftMicUserID() const {
  return roomMicStatus_ ? roomMicStatus_->getMicUserIDInMicIndex(QVRoomMicStatus::getLastMicIndex(currentMicIndex_))
                        : std::nullopt;
}

std::optional<std::string> QVLiveManager::rightMicUserID() const {
  return roomMicStatus_ ? roomMicStatus_->getMicUserIDInMicIndex(QVRoomMicStatus::getNextMicIndex(currentMicIndex_))
                        : std::nullopt;
}

std::string QVLiveManager::availableMicUserIDs() const {
  std::string joined;
  // Joined in screen order: left, current, right. A slot without an id leaves no gap: left "12",
  // current none and right "34" give "12,34".
  for (const auto& id : {leftMicUserID(), currentMicUserID(), rightMicUserID()}) {
    if (!id) continue;
    if (!joined.empty()) joined += ",";
    joined += *id;
  }
  return joined;
}

// Counts every entry of the mic list, including those without a performer that getValidMicList
// leaves out, so the two sizes may differ.
size_t QVLiveManager::micNumber() const { return roomMicStatus_ ? roomMicStatus_->micList().size() : 0; }

QVLiveManager::UserList QVLiveManager::usersList() const {
  return roomMicStatus_ ? roomMicStatus_->usersList() : UserList{};
}

std::shared_ptr<UserItem> QVLiveManager::getUserItemWithUserId(const std::string& userId) const {
  return roomMicStatus_ ? roomMicStatus_->getUserItemWithUserId(userId) : nullptr;
}

void QVLiveManager::updateMicUserItem(const UserItem& user) {
  if (roomMicStatus_) roomMicStatus_->updateUserOnMicInfo(user);
}

LiveChatSession::MicList QVLiveManager::getValidMicList() const {
  LiveChatSession::MicList valid;
  if (!roomMicStatus_) return valid;
  for (const auto& mic : roomMicStatus_->micList()) {
    // Drops null entries, mics without a user and users whose id is empty or "0"; the rest keep
    // their order. Callers such as getValidOnMicUserList can therefore use speakUserItem without a
    // null check.
    if (mic && mic->speakUserItem && isPerformerId(mic->speakUserItem->userID)) valid.push_back(mic);
  }
  return valid;
}

std::optional<std::string> QVLiveManager::getTargetUserId() const {
  return roomMicStatus_ ? roomMicStatus_->targetUserID() : std::nullopt;
}

bool QVLiveManager::alreadyScrollToValidUserWhenFirstEnter() const {
  // This flag and isAlertLoginShowed live in the room state, so they end with the room. Setting
  // either one without a room has no effect.
  return roomMicStatus_ && roomMicStatus_->alreadyScrollToValidUserWhenFirstEnter;
}

void QVLiveManager::setAlreadyScrollToValidUserWhenFirstEnter(bool on) {
  if (roomMicStatus_) roomMicStatus_->alreadyScrollToValidUserWhenFirstEnter = on;
}

bool QVLiveManager::isAlertLoginShowed() const { return roomMicStatus_ && roomMicStatus_->isAlertLoginShowed; }

void QVLiveManager::setRoomIsAlertLoginShowed(bool on) {
  if (roomMicStatus_) roomMicStatus_->isAlertLoginShowed = on;
}

// ---- Application lifecycle ----------------------------------------------------------------------

void QVLiveManager::appWillResignActive() {
  if (!roomMicStatus_) return;
  for (int32_t slot : currentPreviousNext()) {
    // Only slots marked as playing are touched, and the mark itself is left alone here;
    // appDidBecomeActive relies on it to find the same slots again.
    if (roomMicStatus_->isPlayingInMicIndex(slot)) enablePlayerVideo(false, slot);
  }
  if (mobileRTP_) {
    mobileRTP_->switchAllVideo(false);
    mobileRTP_->switchAllAudio(false);
  }
}

void QVLiveManager::appDidBecomeActive() {
  if (!roomMicStatus_) return;
  for (int32_t slot : currentPreviousNext()) {
    if (roomMicStatus_->isPlayingInMicIndex(slot)) enablePlayerVideo(true, slot);
  }
  if (mobileRTP_) {
    // Sound returns only if the user had not turned it off: with userCloseAudio_ true, this passes
    // false.
    mobileRTP_->switchAllAudio(!userCloseAudio_);
    mobileRTP_->switchAllVideo(!userCloseVideo_);
    mobileRTP_->switchAllVideo(true);
  }
}

void QVLiveManager::appDidEnterBackground() {
  if (!roomMicStatus_) return;
  // The slots are read before the media stops, so the delegate is told about the slots as they
  // stood when the application left.
  const auto slots = currentPreviousNext();
  stopMediaLib();
  if (auto d = delegate()) {
    for (int32_t slot : slots) d->didEnterBackground(slot);
  }
  // Cleans the sessions but keeps roomMicStatus_, unlike closeAllPlayers. appWillEnterForeground
  // returns early without a room state, so resetting it here would lose the room.
  cleanAllSession();
}

void QVLiveManager::appWillEnterForeground() {
  if (!roomMicStatus_) return;
  if (auto d = delegate()) {
    for (int32_t slot : currentPreviousNext()) d->didEnterForeground(slot);
  }
  // Both kinds of observers are set again before the room state is updated, so changes made by the
  // update reach the manager. Each call removes its earlier registrations first and leaves no
  // duplicates.
  addObserverForRoomStatus();
  addNotification();
  roomMicStatus_->updateRoomInfo(nullptr, true);
}

// ---- Contacts and receiver lists ----------------------------------------------------------------

void QVLiveManager::addUserItemToContractUserlist(const UserPtr& user) {
  if (!user) return;
  auto& list = currentContactUserList_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->userID == user->userID) {
      // A known contact moves to the front as the object already stored; the one passed in is not
      // taken over. The copy is made before erase, which invalidates the iterator, and the return
      // ends the loop before it is used again.
      UserPtr existing = *it;
      list.erase(it);
      list.insert(list.begin(), std::move(existing));
      return;
    }
  }
  list.insert(list.begin(), user);
  // New and re-used contacts go to the front, so the cut at the back removes those unused for
  // longest. Passing the soft limit shrinks the list to the kept size in one go.
  if (list.size() > kContactsSoftLimit) list.resize(kContactsKeptOnOverflow);
}

bool QVLiveManager::removeUserItemFromContractUserlist(const UserItem& user) {
  auto& list = currentContactUserList_;
  const auto before = list.size();
  std::erase_if(list, [&](const UserPtr& contact) { return contact->userID == user.userID; });
  // True when at least one contact had that id; the size before and after tells.
  return list.size() != before;
}

QVLiveManager::UserPtr QVLiveManager::getAllUserRefUserItem() {
  auto everyone = std::make_shared<UserItem>();
  // A fresh object on each call, so a caller may change it without affecting other lists.
  // appendContacts compares ids, so a list starting with this entry takes no contact with id "0".
  everyone->userID = "0";
  everyone->userName = "大家";
  return everyone;
}

QVLiveManager::UserList QVLiveManager::getValidOnMicUserList() const {
  UserList performers;
  for (const auto& mic : getValidMicList()) performers.push_back(mic->speakUserItem);
  const auto current = currentMicUserID();
  auto shown = std::find_if(performers.begin(), performers.end(),
                            [&](const UserPtr& u) { return current && u->userID == *current; });
  // Brings the performer on show to the front and keeps the order of the others: A, B, C with C on
  // show becomes C, A, B. If the current slot has no valid performer, the mic order stays.
  if (shown != performers.end()) std::rotate(performers.begin(), shown, shown + 1);
  return performers;
}

namespace {

// Appends up to `count` contacts whose id the list does not hold yet.
void appendContacts(QVLiveManager::UserList& list, const QVLiveManager::UserList& contacts, int count) {
  int appended = 0;
  for (const auto& contact : contacts) {
    if (appended == count) break;
    const bool listed =
        std::any_of(list.begin(), list.end(), [&](const auto& u) { return u->userID == contact->userID; });
    // Contacts already listed don't use up the count: with count 2, a list holding id 5 and
    // contacts 5, 7, 8, 9, the ids 7 and 8 are added.
    if (listed) continue;
    list.push_back(contact);
    ++appended;
  }
}

}  // namespace

QVLiveManager::UserList QVLiveManager::chatPanelUserList() const {
  // The order is everyone, performers with the one on show first, then recent contacts. Contacts
  // come last so that one who is also on a mic appears once, as the performer.
  UserList list{getAllUserRefUserItem()};
  for (auto& performer : getValidOnMicUserList()) list.push_back(std::move(performer));
  appendContacts(list, currentContactUserList_, kContactsPerReceiverList);
  return list;
}

QVLiveManager::UserList QVLiveManager::giftPanelUserList() const {
  // Built like the chat list but without the "everyone" entry, so the performer on show, if there
  // is one, is the first receiver.
  UserList list = getValidOnMicUserList();
  appendContacts(list, currentContactUserList_, kContactsPerReceiverList);
  return list;
}

// ---- Sending ------------------------------------------------------------------------------------

void QVLiveManager::sendMessage(const std::string& text, int64_t toUserWithId, bool isPrivate) {
  // Without a room the message is dropped and the caller is not told; the gift and flower sends
  // below behave the same way.
  if (roomMicStatus_) roomMicStatus_->sendMessage(text, toUserWithId, isPrivate);
}

void QVLiveManager::presentGoodsWithGoodId(int32_t goodId, int32_t baseGoodId, int32_t number, int64_t toUserWithId,
                                           bool isPrivate) {
  if (roomMicStatus_) roomMicStatus_->presentGoodsWithGoodId(goodId, baseGoodId, number, toUserWithId, isPrivate);
}

void QVLiveManager::presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t baseGoodId, int32_t number,
                                                     int64_t toUserWithId) {
  if (roomMicStatus_) roomMicStatus_->presentDailyVotesGoodsWithGoodId(goodId, baseGoodId, number, toUserWithId);
}

void QVLiveManager::sendFlowerToUserWithUseId(int64_t userId, int32_t flowerNumber) {
  if (roomMicStatus_) roomMicStatus_->sendFlowerToUserWithUseId(userId, flowerNumber);
}

bool QVLiveManager::kickUserOutRoomWithUserId(const std::string& userId, const std::string& opReason) {
  // False without a room as well as when the room state reports failure, so the result alone
  // doesn't tell the two apart.
  return roomMicStatus_ && roomMicStatus_->iskickUserOutSuccessWithUserId(userId, opReason);
}

bool QVLiveManager::controlUserSendTextWithUserId(const std::string& userId, bool isEnable) {
  // The room state takes these arguments in the opposite order, flag first.
  return roomMicStatus_ && roomMicStatus_->isEnble(isEnable, userId);
}

// Zero can mean no flowers or no room.
int64_t QVLiveManager::flowerNumber() const { return roomMicStatus_ ? roomMicStatus_->flowerNumber() : 0; }
