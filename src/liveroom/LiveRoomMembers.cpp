/*
 * Answers the room kit's questions about people, mics and flowers by asking the live manager
 * afresh each time, so no copy here can go stale. Every such call locks the weak pointer first and
 * falls back to a neutral value when the manager is gone. The observe methods do not touch the
 * manager: they subscribe at the room's notification centre and give the token to the caller.
 * Their callbacks carry no data except for presented goods, so a listener reads the new state
 * through the getters.
 */
#include "liveroom/LiveRoomMembers.h"

#include <any>

#include "liveroom/LiveRoomCenter.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVLiveManager.h"

LiveRoomMembers::LiveRoomMembers(std::weak_ptr<QVLiveManager> manager) : manager_(std::move(manager)) {}

std::string LiveRoomMembers::currentRoomID() const {
  auto manager = manager_.lock();
  return manager ? manager->currentRoomID() : std::string();
}

std::string LiveRoomMembers::currentRoomName() const {
  auto manager = manager_.lock();
  return manager ? manager->currentRoomName() : std::string();
}

std::string LiveRoomMembers::currentRoomUrlString() const {
  auto manager = manager_.lock();
  return manager ? manager->currentRoomUrlString() : std::string();
}

std::optional<RoomMembers::UserList> LiveRoomMembers::usersList() const {
  auto manager = manager_.lock();
  // No value differs from an empty list: nullopt means the manager is gone or roomMicStatus() is
  // not set, so there is no list to show, while an empty list is the manager's own answer.
  if (!manager || !manager->roomMicStatus()) return std::nullopt;
  return manager->usersList();
}

RoomMembers::UserPtr LiveRoomMembers::userWithId(const std::string& userId) const {
  auto manager = manager_.lock();
  return manager ? manager->getUserItemWithUserId(userId) : nullptr;
}

platform::ObserverToken LiveRoomMembers::observeUsersList(std::function<void()> changed) {
  // The handler captures only the callback, not this object, so it stays valid if this object goes
  // first. The callback must not be empty, since calling an empty std::function throws.
  return liveroom::center().observe(QVLiveRoomUserListChangedNotificationName, nullptr,
                                    [changed = std::move(changed)](const platform::Notification&) { changed(); });
}

std::optional<std::string> LiveRoomMembers::currentMicUserID() const {
  auto manager = manager_.lock();
  return manager ? manager->currentMicUserID() : std::nullopt;
}

std::optional<std::string> LiveRoomMembers::leftMicUserID() const {
  auto manager = manager_.lock();
  return manager ? manager->leftMicUserID() : std::nullopt;
}

std::optional<std::string> LiveRoomMembers::rightMicUserID() const {
  auto manager = manager_.lock();
  return manager ? manager->rightMicUserID() : std::nullopt;
}

int32_t LiveRoomMembers::currentMicIndex() const {
  auto manager = manager_.lock();
  // The fallback 0 is an ordinary int, so it cannot show by itself that the manager is gone.
  return manager ? manager->currentMicIndex() : 0;
}

void LiveRoomMembers::updateMicUserItem(const UserItem& user) {
  if (auto manager = manager_.lock()) manager->updateMicUserItem(user);
}

RoomMembers::UserList LiveRoomMembers::chatPanelUserList() const {
  auto manager = manager_.lock();
  return manager ? manager->chatPanelUserList() : UserList{};
}

RoomMembers::UserList LiveRoomMembers::privateChatPanelUserList() const {
  auto manager = manager_.lock();
  return manager ? manager->privateChatPanelUserList() : UserList{};
}

RoomMembers::UserList LiveRoomMembers::giftPanelUserList() const {
  auto manager = manager_.lock();
  return manager ? manager->giftPanelUserList() : UserList{};
}

platform::ObserverToken LiveRoomMembers::observeContactUserList(const std::function<void()>& changed) {
  return liveroom::center().observe(QVLiveContactUserListChangedName, nullptr,
                                    [changed](const platform::Notification&) { changed(); });
}

platform::ObserverToken LiveRoomMembers::observePresentGoods(
    const std::function<void(const platform::UserInfo&)>& presented) {
  return liveroom::center().observe(QVLivePresentGoodsNotificationName, nullptr,
                                    [presented](const platform::Notification& n) {
                                      // The goods dictionary may arrive as the notification's
                                      // object or as its userInfo. The pointer form of any_cast
                                      // gives null for another type instead of throwing, which
                                      // selects the second case. Either way the callback gets a
                                      // reference into the notification and must copy what it
                                      // wants to keep.
                                      if (const auto* dict = std::any_cast<platform::UserInfo>(&n.object)) {
                                        presented(*dict);
                                      } else {
                                        presented(n.userInfo);
                                      }
                                    });
}

int64_t LiveRoomMembers::flowerNumber() const {
  auto manager = manager_.lock();
  return manager ? manager->flowerNumber() : 0;
}

platform::ObserverToken LiveRoomMembers::observeFlowerNumber(const std::function<void()>& changed) {
  return liveroom::center().observe(QVLiveGotNewFlowerNotificationName, nullptr,
                                    [changed](const platform::Notification&) { changed(); });
}

bool LiveRoomMembers::controlUserSendTextWithUserId(const std::string& userId, bool isEnable) {
  auto manager = manager_.lock();
  // False covers both a missing manager and the manager's own refusal. The && also keeps a null
  // manager from being dereferenced.
  return manager && manager->controlUserSendTextWithUserId(userId, isEnable);
}

bool LiveRoomMembers::kickUserOutRoomWithUserId(const std::string& userId, const std::string& opReason) {
  auto manager = manager_.lock();
  return manager && manager->kickUserOutRoomWithUserId(userId, opReason);
}

void LiveRoomMembers::setAllPlayerAudioEnable(bool on) {
  // Without a manager the switch is dropped, not remembered for later.
  if (auto manager = manager_.lock()) manager->setAllPlayerAudioEnable(on);
}
