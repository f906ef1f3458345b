/*
 * Holds the state of one room and turns chat session callbacks into posted notifications. A room
 * record is copied in, updateRoomInfo decides whether a session is needed, and openCasSession
 * configures one and opens it. The delegate calls then move needOpenCas_ and connectingCas_, which
 * steer the next updateRoomInfo. List notifications make this object fetch the session's current
 * list and publish it through a property, while the plain getters ask the session directly. The
 * microphone slots live beside the session, filled by updateMicItem and read by index. Handlers
 * are bound weakly, so a shared_ptr must own the object before they are registered.
 */
#include "liveroom/QVRoomMicStatus.h"

#include "dataservice/UserManager.h"
#include "liveroom/LiveRoomCenter.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/OptionalText.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/CqsSession.h"
#include "signalling/RoomSignallingSettings.h"

namespace {

using liveroom::center;

using liveroom::hasText;

// The member pointer lets the four text getters share one null check. A missing room and a missing
// field both come back as an empty string, so callers can't tell them apart.
std::string textOrEmpty(const std::shared_ptr<QVRoomItem>& room, std::optional<std::string> QVRoomItem::*field) {
  if (!room) return {};
  return ((*room).*field).value_or(std::string());
}

}  // namespace

std::shared_ptr<QVRoomMicStatus> QVRoomMicStatus::initWithRoomItem(std::shared_ptr<LiveRoomServices> services,
                                                                   const std::shared_ptr<QVRoomItem>& room,
                                                                   std::optional<std::string> targetUserID,
                                                                   PasswordLookup passwords) {
  auto status = std::make_shared<QVRoomMicStatus>(std::move(services), std::move(targetUserID), std::move(passwords));
  status->setCurrentRoomItem(room);
  // Registration has to wait until make_shared has returned: inside the constructor
  // weak_from_this() is still empty, and the handlers would be bound to nothing.
  status->addNotificationObserver();
  return status;
}

QVRoomMicStatus::QVRoomMicStatus(std::shared_ptr<LiveRoomServices> services, std::optional<std::string> targetUserID,
                                 PasswordLookup passwords)
    : services_(std::move(services)), targetUserID_(std::move(targetUserID)), passwords_(std::move(passwords)) {}

// Registrations are keyed by this object's address, so they are removed before that address can
// belong to another object.
QVRoomMicStatus::~QVRoomMicStatus() { center().removeObserver(this); }

// ---- Room record ------------------------------------------------------------------------------

void QVRoomMicStatus::setCurrentRoomItem(const std::shared_ptr<QVRoomItem>& room) {
  // A null record is ignored and the held one stays; there is no way to clear the room through
  // this setter.
  if (!room) return;
  // The room state keeps a record of its own: the caller's record is never changed here.
  auto next = std::make_shared<QVRoomItem>(*room);
  // A newer record of the same room may lack its name or picture. If either is absent, both are
  // carried over from the held record as a pair.
  if (currentRoomItem_ && currentRoomItem_->isEqualToItem(*next) && (!next->roomName || !next->roomIcon)) {
    next->roomName = currentRoomItem_->roomName;
    next->roomIcon = currentRoomItem_->roomIcon;
  }
  currentRoomItem_ = std::move(next);
}

bool QVRoomMicStatus::currentItemIsEqualTo(const QVRoomItem& room) const {
  return currentRoomItem_ && currentRoomItem_->isEqualToItem(room);
}

// The open session has its own copy of the record, so a password set here counts from the next
// openCasSession. There, a password found through passwords_ replaces it.
void QVRoomMicStatus::setCurrentRoomItemPwd(std::optional<std::string> password) {
  if (currentRoomItem_) currentRoomItem_->roomPwd = std::move(password);
}

// The name is taken as it is, so an absent one clears the held name, whereas updateRoomInfo skips
// fields that fail hasText.
void QVRoomMicStatus::updateRoomName(const QVRoomItem& room) {
  if (currentRoomItem_) currentRoomItem_->roomName = room.roomName;
}

void QVRoomMicStatus::updateRoomInfo(const QVRoomItem& room) {
  if (currentRoomItem_) {
    if (hasText(room.roomDesc)) currentRoomItem_->roomDesc = room.roomDesc;
    if (hasText(room.roomIcon)) currentRoomItem_->roomIcon = room.roomIcon;
    if (hasText(room.userNumber)) currentRoomItem_->userNumber = room.userNumber;
  }
  // The visit is stored from the record passed in, not from the held one, so it is recorded even
  // when no room is held.
  if (hasText(room.roomId) && hasText(room.roomName)) services_->insertVisterRoomItem(room);
}

std::string QVRoomMicStatus::currentRoomID() const { return textOrEmpty(currentRoomItem_, &QVRoomItem::roomId); }
std::string QVRoomMicStatus::currentRoomName() const { return textOrEmpty(currentRoomItem_, &QVRoomItem::roomName); }
std::string QVRoomMicStatus::currentRoomDescription() const {
  return textOrEmpty(currentRoomItem_, &QVRoomItem::roomDesc);
}
std::string QVRoomMicStatus::currentRoomIconUrlString() const {
  return textOrEmpty(currentRoomItem_, &QVRoomItem::roomIcon);
}

std::string QVRoomMicStatus::casIpForShakeDebug() const {
  if (!currentRoomItem_ || !currentRoomItem_->casSvrItem) return {};
  return currentRoomItem_->casSvrItem->svrAddr;
}

// ---- Chat session -------------------------------------------------------------------------------

void QVRoomMicStatus::updateRoomInfo(const std::shared_ptr<QVRoomItem>& room, bool isReopen) {
  // A reopen ignores the room argument and uses the held record. addNotificationObserver must come
  // before openCqsSession, because it clears all registrations of this object and would otherwise
  // remove the world gift handler again.
  if (isReopen) {
    addNotificationObserver();
    openCasSession();
    openCqsSession();
    return;
  }
  // A session still logging in is not replaced by a second answer for the same room.
  if (connectingCas_) return;
  // needOpenCas_ turns false at login and true again on a disconnect or in cleanAll. While it is
  // false no second session is opened; the delegate is set again and the screen is told to recover
  // playback.
  if (!needOpenCas_) {
    if (casSession_) casSession_->setDelegate(weak_from_this());
    center().post(QVLiveRecoverCurrentPlayNotificationName);
    return;
  }
  // A record without a complete server address changes nothing: with an address but an empty port,
  // the held record stays and no session opens.
  if (!room || !room->casSvrItem || room->casSvrItem->svrAddr.empty() || room->casSvrItem->svrPort.empty()) return;
  setCurrentRoomItem(room);
  openCasSession();
  openCqsSession();
}

void QVRoomMicStatus::openCasSession() {
  // Without a network or a record this returns before the old session is touched, so a failed
  // attempt leaves that session and both flags as they were.
  if (!services_->checkNetIsEnable() || !currentRoomItem_) return;
  // The old session is closed and loses its delegate before it is replaced. Listeners therefore
  // get StopCasSessionName first and OpenCasSessionName after it.
  if (casSession_) closeCasSession();
  casSession_ = services_->makeChatSession(services_->ispType());
  casSession_->setDelegate(weak_from_this());
  const auto user = services_->currentUser();
  casSession_->setUserItem(user ? std::make_shared<UserItem>(*user) : nullptr);
  // The typed password goes into the held record before that record is copied for the session; in
  // the other order the login would use the old one.
  if (passwords_ && currentRoomItem_->roomId) {
    if (auto typed = passwords_(*currentRoomItem_->roomId)) currentRoomItem_->roomPwd = *typed;
  }
  // The session reads its record at login on its own threads: it gets a copy.
  casSession_->setRoomItem(std::make_shared<QVRoomItem>(*currentRoomItem_));
  casSession_->setSvrItem(currentRoomItem_->casSvrItem);
  const std::string key = RoomSignallingSettings::shared().casInitialEncryptKey();
  casSession_->setEncryptKey(std::vector<uint8_t>(key.begin(), key.end()));
  // A true result marks a login as pending, and updateRoomInfo then turns away ordinary calls
  // until login, disconnect or close clears it. OpenCasSessionName is posted whatever open()
  // returns.
  connectingCas_ = casSession_->open();
  center().post(OpenCasSessionName);
}

// casSession_ stays set after the close, so the getters keep asking the closed session.
// needOpenCas_ isn't touched here; cleanAll and the disconnect callback set it. The stop
// notification goes out even when there was no session.
void QVRoomMicStatus::closeCasSession() {
  if (casSession_) {
    casSession_->close();
    casSession_->setDelegate({});
  }
  connectingCas_ = false;
  center().post(StopCasSessionName);
}

// No connection is made here: following world gifts means having a handler registered. Repeated
// calls are harmless because observeOnce skips a name it already has.
void QVRoomMicStatus::openCqsSession() {
  observeOnce(kWorldGiftPresentNotification, &QVRoomMicStatus::onReceivedGetkWorldGiftPresentNotification);
}

void QVRoomMicStatus::closeCqsSession() { center().removeObserver(this, kWorldGiftPresentNotification); }

// Unlike a reopen through updateRoomInfo, this leaves the existing notification registrations
// alone.
void QVRoomMicStatus::reopen() {
  openCasSession();
  openCqsSession();
}

// Afterwards login changes and microphone page changes no longer reach this object until
// addNotificationObserver runs again. Setting needOpenCas_ lets a later updateRoomInfo open a new
// session.
void QVRoomMicStatus::cleanAll(const void* observer) {
  closeCasSession();
  closeCqsSession();
  center().removeObserver(this);
  if (observer) removeAllObservers(observer);
  needOpenCas_ = true;
  connectingCas_ = false;
}

void QVRoomMicStatus::addNotificationObserver() {
  // This also drops the world gift handler and the list handlers added at login. The list handlers
  // come back with the next login, the gift handler with openCqsSession.
  center().removeObserver(this);
  observeOnce(ChangeLeftMicToCurrentMicNotificationName, &QVRoomMicStatus::onReceivedChangeLeftNotification);
  observeOnce(ChangeRightMicToCurrentMicNotificationName, &QVRoomMicStatus::onReceivedChangeRightNotification);
  observeOnce(UserLoginSuccessNotification, &QVRoomMicStatus::onReceivedUserChangedSuccessNotification);
  observeOnce(NSUserLogOutNoticication, &QVRoomMicStatus::onReceivedUserChangedSuccessNotification);
}

void QVRoomMicStatus::observeOnce(const char* name, void (QVRoomMicStatus::*handler)(const platform::Notification&)) {
  if (center().hasObserver(this, name)) return;
  // The binding gets a weak reference, so registering does not hand the notification centre
  // ownership of this object.
  center().addObserver(this, name, nullptr, platform::bindWeak(weak_from_this(), handler));
}

void QVRoomMicStatus::casSessionDidConnectToHost(const platform::UserInfo& /*info*/) {}

// The list handlers are added at login, before the success notification is posted, so a list
// change set off by a listener is already followed. They outlive a closed session, and observeOnce
// keeps a second login from doubling them.
void QVRoomMicStatus::casSessionLoginSuccess(const platform::UserInfo& /*info*/) {
  needOpenCas_ = false;
  connectingCas_ = false;
  observeOnce(kUserListChangedNotification, &QVRoomMicStatus::onReceivedUserListChangedNotification);
  observeOnce(kWaitMicUserListChangedNotification, &QVRoomMicStatus::onReceivedWaitMicUserListChangedNotification);
  observeOnce(kFmsChangedNotification, &QVRoomMicStatus::onReceivedFmsChangedNotification);
  center().post(QVLiveCASLoginSuccessNotificationName);
}

// The ended session stays in casSession_ until openCasSession replaces it. With needOpenCas_ set,
// the next updateRoomInfo that names a server opens a new one. The session's details travel as the
// notification's object.
void QVRoomMicStatus::casSessionDidDisconnectToHost(const platform::UserInfo& info) {
  needOpenCas_ = true;
  connectingCas_ = false;
  platform::Notification n;
  n.name = QVLiveCASDidDisconnectNotificationName;
  n.object = info;
  center().post(n);
}

void QVRoomMicStatus::onReceivedChangeLeftNotification(const platform::Notification&) {
  center().post(QVLiveChangedLeftMicToCurrentNotificationName);
}

void QVRoomMicStatus::onReceivedChangeRightNotification(const platform::Notification&) {
  center().post(QVLiveChangedRightMicToCurrentNotificationName);
}

// Login and logout share this handler because a session gets its user when it is opened. Without a
// network openCasSession returns early, so the explicit close is what ends the former user's
// session. The reopen notification is posted in either case.
void QVRoomMicStatus::onReceivedUserChangedSuccessNotification(const platform::Notification&) {
  closeCasSession();
  openCasSession();
  center().post(QVLiveCASReopenNotificationName);
}

// The notification serves as a signal; the list itself is read from the session, and without one
// an empty list is published.
void QVRoomMicStatus::onReceivedUserListChangedNotification(const platform::Notification&) {
  usersList_.set(casSession_ ? casSession_->validUserList() : UserList{});
}

void QVRoomMicStatus::onReceivedWaitMicUserListChangedNotification(const platform::Notification&) {
  waitingMicUsersList_.set(casSession_ ? casSession_->waitMicUserList() : UserList{});
}

void QVRoomMicStatus::onReceivedFmsChangedNotification(const platform::Notification&) {
  center().post(QVLiveCASDidChangeCmsNotificationName);
}

void QVRoomMicStatus::onReceivedGetkWorldGiftPresentNotification(const platform::Notification& n) {
  // Two checks are needed: the payload may be missing, and the gift pointer inside it may be null.
  // In both cases the last gift stays in the property.
  if (const auto* item = kWorldGiftPresent.payloadOf(n)) {
    if (*item) presentItem_.set(*item);
  }
}

// ---- Session values -------------------------------------------------------------------------------

LiveChatSession::MicList QVRoomMicStatus::micList() const {
  return casSession_ ? casSession_->micList() : LiveChatSession::MicList{};
}
// This reads the session at the time of the call, while usersListProperty() holds the list from
// the last change notification, so the two can differ for a while.
QVRoomMicStatus::UserList QVRoomMicStatus::usersList() const {
  return casSession_ ? casSession_->validUserList() : UserList{};
}
QVRoomMicStatus::UserList QVRoomMicStatus::waitingMicUsersList() const {
  return casSession_ ? casSession_->waitMicUserList() : UserList{};
}
int32_t QVRoomMicStatus::flowerNumber() const { return casSession_ ? casSession_->flowerNumber() : 0; }

std::optional<std::vector<MediaConfigItem>> QVRoomMicStatus::mediaConfigList() const {
  if (!casSession_) return std::nullopt;
  auto list = casSession_->videoConfigItemList();
  if (list.empty()) return std::nullopt;
  return list;
}

std::optional<std::string> QVRoomMicStatus::cmsAddr() const {
  if (!casSession_) return std::nullopt;
  auto addr = casSession_->cmsAddr();
  // An empty address is reported as absent, so callers have one test for not having a server;
  // cmsPort does the same.
  if (addr.empty()) return std::nullopt;
  return addr;
}

std::optional<std::string> QVRoomMicStatus::cmsPort() const {
  if (!casSession_) return std::nullopt;
  auto port = casSession_->cmsPort();
  if (port.empty()) return std::nullopt;
  return port;
}

int64_t QVRoomMicStatus::sessionKey() const { return casSession_ ? casSession_->sessionKey() : 0; }

std::shared_ptr<UserItem> QVRoomMicStatus::getUserItemWithUserId(const std::string& userId) const {
  return casSession_ ? casSession_->getUserItemWithUserId(userId) : nullptr;
}

// ---- Sending --------------------------------------------------------------------------------------

void QVRoomMicStatus::presentGoodsWithGoodId(int32_t goodId, int32_t baseGoodId, int32_t number, int64_t toUserWithId,
                                             bool isPrivate) {
  if (casSession_) casSession_->presentGoodsWithGoodId(goodId, baseGoodId, number, toUserWithId, isPrivate);
}

void QVRoomMicStatus::presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t baseGoodId, int32_t number,
                                                       int64_t toUserWithId) {
  if (casSession_) casSession_->presentDailyVotesGoodsWithGoodId(goodId, baseGoodId, number, toUserWithId);
}

void QVRoomMicStatus::sendMessage(const std::string& text, int64_t toUserWithId, bool isPrivate) {
  if (casSession_) casSession_->sendMessage(text, toUserWithId, isPrivate);
}

void QVRoomMicStatus::sendFlowerToUserWithUseId(int64_t userId, int32_t flowerNumber) {
  // The session takes the number first and the user second, the reverse of this method. Both are
  // integers, so a mix-up would still compile.
  if (casSession_) casSession_->presentFlowersWithNumber(flowerNumber, userId);
}

// False covers two cases, no session and a request the session answered with false; isEnble
// reports the same way.
bool QVRoomMicStatus::iskickUserOutSuccessWithUserId(const std::string& userId, const std::string& opReason) {
  return casSession_ && casSession_->kickUserOutWithUserId(userId, opReason);
}

bool QVRoomMicStatus::isEnble(bool on, const std::string& controlUserSendMessageWithUserId) {
  return casSession_ && casSession_->enable(on, controlUserSendMessageWithUserId);
}

void QVRoomMicStatus::videoSwitch(bool on, int32_t withIndex) {
  if (casSession_) casSession_->switchVideo(on, withIndex);
}

// ---- Slots ----------------------------------------------------------------------------------------

std::string QVRoomMicStatus::getMicKeyWithMicIndex(int32_t slot) { return "MIC_ITEM_KEY" + std::to_string(slot); }

// The slot chooses the place in the ring and micKey the property to announce, independently of
// each other. Slot 1 with "MIC_ITEM_KEY1" updates both, while an unknown key fills the slot and
// announces nothing.
void QVRoomMicStatus::updateMicItem(std::shared_ptr<const QVMicItem> mic, int64_t slot, const std::string& micKey) {
  // The check runs on the 64-bit value before it is narrowed. Narrowed first, 4294967296 would
  // become 0 and overwrite the first slot.
  if (!isValidSlot(slot)) {
    platform::Log::warn("live room: microphone record for slot %lld skipped (no such slot)",
                        static_cast<long long>(slot));
    return;
  }
  auto item = QVMicUserItem::initWithMicUser(std::move(mic), static_cast<int32_t>(slot));
  // The ring is written before the property is set, because observers run inside set() and may
  // read the slot by index.
  micUserList_[static_cast<size_t>(slot)] = item;
  for (auto& property : micItemKeys_) {
    if (property.key() == micKey) property.set(item);
  }
}

// The slot queries and setters below go through this lookup, so a bad index and an empty slot both
// arrive as null and get the same default.
QVRoomMicStatus::MicUserPtr QVRoomMicStatus::micUserItemInMicIndex(int32_t slot) const {
  return isValidSlot(slot) ? micUserList_[static_cast<size_t>(slot)] : nullptr;
}

// Only the ring changes; the slot's property is not set, so its observers hear nothing.
void QVRoomMicStatus::changeMicUserItem(MicUserPtr item, int32_t slot) {
  if (isValidSlot(slot)) micUserList_[static_cast<size_t>(slot)] = std::move(item);
}

void QVRoomMicStatus::setMicUserNoneInMicIndex(int32_t slot) { changeMicUserItem(nullptr, slot); }

bool QVRoomMicStatus::hasUserInMicIndex(int32_t slot) const { return micUserItemInMicIndex(slot) != nullptr; }

void QVRoomMicStatus::updateUserOnMicInfo(const UserItem& user) {
  if (casSession_) casSession_->replaceUserNameWithRefreshedNameUserItem(user);
  // The ring's records are snapshots: a slot of that performer takes a renamed copy.
  for (const auto& item : micUserList_) {
    // The search goes on after a match, so a performer present in two slots is renamed in both.
    if (!item || !item->micUser || !item->micUser->speakUserItem || item->micUser->speakUserItem->userID != user.userID)
      continue;
    auto renamed = std::make_shared<QVMicItem>(*item->micUser);
    // Copying the record copies just the pointer to its user. The user needs a copy of its own, or
    // the new name would show up in everyone else's record.
    renamed->speakUserItem = std::make_shared<UserItem>(*item->micUser->speakUserItem);
    renamed->speakUserItem->userName = user.userName;
    // The slot keeps the same item and gets a new record inside it. Whoever holds the item, such
    // as the slot's property, sees the new name, but no observer is called.
    item->micUser = std::move(renamed);
  }
}

bool QVRoomMicStatus::isPlayingInMicIndex(int32_t slot) const {
  const auto item = micUserItemInMicIndex(slot);
  return item && item->isPlaying;
}

bool QVRoomMicStatus::isPlayingForMicUserID(const std::optional<std::string>& userId, int32_t slot) const {
  const auto item = micUserItemInMicIndex(slot);
  // Two absent ids compare equal, so a missing userId matches an item that has no id either; an
  // empty slot still answers false.
  return item && item->userID() == userId && item->isPlaying;
}

void QVRoomMicStatus::setMicIsPlaying(bool on, int32_t slot) {
  // The flag is written into the shared item, so other holders see it at once without an
  // announcement. An empty slot ignores the change, as it does for the status and play id.
  if (const auto item = micUserItemInMicIndex(slot)) item->isPlaying = on;
}

void QVRoomMicStatus::setStatus(int32_t status, int32_t slot) {
  if (const auto item = micUserItemInMicIndex(slot)) item->status = status;
}

int32_t QVRoomMicStatus::micUserStatusInMicIndex(int32_t slot) const {
  const auto item = micUserItemInMicIndex(slot);
  return item ? item->status : kMicPlayStatusEmpty;
}

void QVRoomMicStatus::setPlayID(int64_t playID, int32_t slot) {
  if (const auto item = micUserItemInMicIndex(slot)) item->playID = playID;
}

int64_t QVRoomMicStatus::getPlayIDInMicIndex(int32_t slot) const {
  const auto item = micUserItemInMicIndex(slot);
  return item ? item->playID : 0;
}

std::optional<std::string> QVRoomMicStatus::getMicUserIDInMicIndex(int32_t slot) const {
  const auto item = micUserItemInMicIndex(slot);
  // Nothing comes back both for an empty slot and for an item without an id; hasUserInMicIndex
  // tells the two apart.
  return item ? item->userID() : std::nullopt;
}

std::optional<std::string> QVRoomMicStatus::getMicUserNameInMicIndex(int32_t slot) const {
  const auto item = micUserItemInMicIndex(slot);
  return item ? item->userName() : std::nullopt;
}

std::optional<std::string> QVRoomMicStatus::getMicUserPicUrlStringIn(int32_t slot) const {
  const auto item = micUserItemInMicIndex(slot);
  return item ? item->userPicUrlString() : std::nullopt;
}

std::optional<std::string> QVRoomMicStatus::rtmpUrlStringInMicIndex(int32_t slot) const {
  const auto item = micUserItemInMicIndex(slot);
  return item ? item->userPlayUrlString() : std::nullopt;
}

VideoSize QVRoomMicStatus::videoSizeInMicIndex(int32_t slot) const {
  const auto item = micUserItemInMicIndex(slot);
  return item ? item->videoSize() : QVMicUserItem::kDefaultVideoSize;
}

// Differs from videoSizeInMicIndex just in the answer for an empty slot, which here is 320x240
// instead of the item class's default.
VideoSize QVRoomMicStatus::actualVideoSizeInMicIndex(int32_t slot) const {
  const auto item = micUserItemInMicIndex(slot);
  return item ? item->videoSize() : kActualVideoSizeOfEmptySlot;
}

bool QVRoomMicStatus::isStandardSizeInMicIndex(int32_t slot) const {
  // An empty slot is judged by QVMicUserItem::kDefaultVideoSize, not by the fallback of
  // actualVideoSizeInMicIndex. An item of 640x480 gives false, one of 320x240 true.
  return videoSizeInMicIndex(slot) == kStandardVideoSize;
}

// This covers the properties alone; registrations at the notification centre are removed
// separately, as cleanAll does for this object.
void QVRoomMicStatus::removeAllObservers(const void* observer) {
  for (auto& property : micItemKeys_) property.removeObserver(observer);
  presentItem_.removeObserver(observer);
  usersList_.removeObserver(observer);
  waitingMicUsersList_.removeObserver(observer);
}
