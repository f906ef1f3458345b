#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/QVRoomItem.h"
#include "liveroom/LiveRoomServices.h"
#include "liveroom/QVMicUserItem.h"
#include "platform/Notification.h"
#include "platform/ObservableProperty.h"
#include "signalling/CasSessionDelegate.h"
#include "signalling/LiveChatSession.h"
#include "signalling/PresentGoodsItem.h"

// The state of the one room the user is in: the room record, the room's chat-server session
// (owned; this object is its delegate), the ring of three microphone slots, the session's user
// and wait-mic lists and the last world gift as observable properties, and the room screen's
// per-room flags. It relays the session's callbacks, the user's login changes and the video
// area's page changes as the live room's notifications.
//
// Threads: main thread only. The session's delegate calls and notifications arrive there; the
// lists it answers are the session's immutable snapshots, never changed here. The session gets
// a copy of the room record, so the record is never shared with the session's threads.
// Observers of the six properties are called synchronously inside the change, with the old and
// the new value.
class QVRoomMicStatus : public CasSessionDelegate, public std::enable_shared_from_this<QVRoomMicStatus> {
 public:
  using MicUserPtr = std::shared_ptr<QVMicUserItem>;
  using UserList = LiveChatSession::UserList;
  using PresentPtr = std::shared_ptr<const PresentGoodsItem>;
  // The password the user typed for a room id (the live manager's memory), or nothing.
  using PasswordLookup = std::function<std::optional<std::string>(const std::string& roomId)>;

  static constexpr int kSlotCount = 3;
  static constexpr VideoSize kActualVideoSizeOfEmptySlot{320, 240};
  static constexpr VideoSize kStandardVideoSize{320, 240};

  static std::shared_ptr<QVRoomMicStatus> initWithRoomItem(std::shared_ptr<LiveRoomServices> services,
                                                           const std::shared_ptr<QVRoomItem>& room,
                                                           std::optional<std::string> targetUserID,
                                                           PasswordLookup passwords);
  QVRoomMicStatus(std::shared_ptr<LiveRoomServices> services, std::optional<std::string> targetUserID,
                  PasswordLookup passwords);
  ~QVRoomMicStatus() override;
  QVRoomMicStatus(const QVRoomMicStatus&) = delete;
  QVRoomMicStatus& operator=(const QVRoomMicStatus&) = delete;

  // ---- Room record ----------------------------------------------------------------------
  void setCurrentRoomItem(const std::shared_ptr<QVRoomItem>& room);
  const std::shared_ptr<QVRoomItem>& currentRoomItem() const { return currentRoomItem_; }
  bool currentItemIsEqualTo(const QVRoomItem& room) const;
  void setCurrentRoomItemPwd(std::optional<std::string> password);
  void updateRoomName(const QVRoomItem& room);
  // Description, picture and audience count from the room's HTTP information; records the
  // visit when the record has a room id and a name.
  void updateRoomInfo(const QVRoomItem& room);
  std::string currentRoomID() const;
  std::string currentRoomName() const;
  std::string currentRoomDescription() const;
  std::string currentRoomIconUrlString() const;
  std::string casIpForShakeDebug() const;

  // ---- Chat session -----------------------------------------------------------------------
  // Connects the room: reopen (back from the background) opens again whatever the state; else
  // a logged-in session only announces QVLiveRecoverCurrentPlayNotificationName, and a room
  // needing a session opens one when the record names its chat server.
  void updateRoomInfo(const std::shared_ptr<QVRoomItem>& room, bool isReopen);
  void openCasSession();
  void closeCasSession();
  void openCqsSession();
  void closeCqsSession();
  void reopen();
  // Closes the session, stops following world gifts, drops every notification observation
  // and `observer`'s observation of the six properties (null skips that).
  void cleanAll(const void* observer);
  void addNotificationObserver();
  bool needOpenCas() const { return needOpenCas_; }
  // Set while an opened session has not yet logged in or ended.
  bool connectingCas() const { return connectingCas_; }
  const std::shared_ptr<LiveChatSession>& casSession() const { return casSession_; }

  void casSessionDidConnectToHost(const platform::UserInfo& info) override;
  void casSessionLoginSuccess(const platform::UserInfo& info) override;
  void casSessionDidDisconnectToHost(const platform::UserInfo& info) override;

  // ---- Session values (defaults without a session) ---------------------------------------
  LiveChatSession::MicList micList() const;
  // Empty stands for none (also for an empty list).
  UserList usersList() const;
  UserList waitingMicUsersList() const;
  int32_t flowerNumber() const;
  // Absent without a session or before the media configuration arrived.
  std::optional<std::vector<MediaConfigItem>> mediaConfigList() const;
  std::optional<std::string> cmsAddr() const;
  std::optional<std::string> cmsPort() const;
  int64_t sessionKey() const;
  std::shared_ptr<UserItem> getUserItemWithUserId(const std::string& userId) const;

  // ---- Sending (nothing without a session) -------------------------------------------------
  void presentGoodsWithGoodId(int32_t goodId, int32_t baseGoodId, int32_t number, int64_t toUserWithId, bool isPrivate);
  void presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t baseGoodId, int32_t number, int64_t toUserWithId);
  void sendMessage(const std::string& text, int64_t toUserWithId, bool isPrivate);
  void sendFlowerToUserWithUseId(int64_t userId, int32_t flowerNumber);
  bool iskickUserOutSuccessWithUserId(const std::string& userId, const std::string& opReason);
  bool isEnble(bool on, const std::string& controlUserSendMessageWithUserId);
  void videoSwitch(bool on, int32_t withIndex);

  // ---- Slots ------------------------------------------------------------------------------
  // Slots are 0..2; any other index is no slot: queries answer the empty slot's value and
  // changes do nothing.
  static bool isValidSlot(int64_t slot) { return slot >= 0 && slot < kSlotCount; }
  static std::string getMicKeyWithMicIndex(int32_t slot);
  static int32_t getLastMicIndex(int32_t slot) { return (slot + 2) % kSlotCount; }
  static int32_t getNextMicIndex(int32_t slot) { return (slot + 1) % kSlotCount; }
  // A new item for the record in the slot, then the slot's property set to it.
  void updateMicItem(std::shared_ptr<const QVMicItem> mic, int64_t slot, const std::string& micKey);
  MicUserPtr micUserItemInMicIndex(int32_t slot) const;
  void changeMicUserItem(MicUserPtr item, int32_t slot);
  // Empties the slot; its property keeps its last item and nothing is announced.
  void setMicUserNoneInMicIndex(int32_t slot);
  bool hasUserInMicIndex(int32_t slot) const;
  void updateUserOnMicInfo(const UserItem& user);

  bool isPlayingInMicIndex(int32_t slot) const;
  bool isPlayingForMicUserID(const std::optional<std::string>& userId, int32_t slot) const;
  void setMicIsPlaying(bool on, int32_t slot);
  void setMicStatus(int32_t status, int32_t slot) { setStatus(status, slot); }
  void setStatus(int32_t status, int32_t slot);
  int32_t micUserStatusInMicIndex(int32_t slot) const;
  void setPlayID(int64_t playID, int32_t slot);
  int64_t getPlayIDInMicIndex(int32_t slot) const;
  std::optional<std::string> getMicUserIDInMicIndex(int32_t slot) const;
  std::optional<std::string> getMicUserNameInMicIndex(int32_t slot) const;
  std::optional<std::string> getMicUserPicUrlStringIn(int32_t slot) const;
  std::optional<std::string> rtmpUrlStringInMicIndex(int32_t slot) const;
  VideoSize videoSizeInMicIndex(int32_t slot) const;
  VideoSize actualVideoSizeInMicIndex(int32_t slot) const;
  bool isStandardSizeInMicIndex(int32_t slot) const;

  // ---- Observable properties ("MIC_ITEM_KEY0".."2", "presentItem", "usersList",
  // "waitingMicUsersList") -------------------------------------------------------------------
  platform::ObservableProperty<MicUserPtr>& micItemProperty(int32_t slot) {
    return micItemKeys_.at(static_cast<size_t>(slot));
  }
  platform::ObservableProperty<PresentPtr>& presentItem() { return presentItem_; }
  platform::ObservableProperty<UserList>& usersListProperty() { return usersList_; }
  platform::ObservableProperty<UserList>& waitingMicUsersListProperty() { return waitingMicUsersList_; }
  // Removes `observer` from the six properties.
  void removeAllObservers(const void* observer);

  // ---- Flags of the room screen -------------------------------------------------------------
  const std::optional<std::string>& targetUserID() const { return targetUserID_; }
  bool needShowNewMessageAlertView = false;
  int32_t needShowNewMessageNumber = 0;
  bool alreadyScrollToValidUserWhenFirstEnter = false;
  bool isAlertLoginShowed = false;

 private:
  // Registers a handler for a name once: a second registration of the same name is ignored.
  void observeOnce(const char* name, void (QVRoomMicStatus::*handler)(const platform::Notification&));
  void onReceivedChangeLeftNotification(const platform::Notification&);
  void onReceivedChangeRightNotification(const platform::Notification&);
  void onReceivedUserChangedSuccessNotification(const platform::Notification&);
  void onReceivedUserListChangedNotification(const platform::Notification&);
  void onReceivedWaitMicUserListChangedNotification(const platform::Notification&);
  void onReceivedFmsChangedNotification(const platform::Notification&);
  void onReceivedGetkWorldGiftPresentNotification(const platform::Notification&);

  const std::shared_ptr<LiveRoomServices> services_;
  const std::optional<std::string> targetUserID_;
  const PasswordLookup passwords_;
  std::shared_ptr<QVRoomItem> currentRoomItem_;
  std::shared_ptr<LiveChatSession> casSession_;
  bool needOpenCas_ = true;
  bool connectingCas_ = false;
  std::array<MicUserPtr, kSlotCount> micUserList_{};  // null marks an empty slot

  std::array<platform::ObservableProperty<MicUserPtr>, kSlotCount> micItemKeys_{
      platform::ObservableProperty<MicUserPtr>("MIC_ITEM_KEY0"),
      platform::ObservableProperty<MicUserPtr>("MIC_ITEM_KEY1"),
      platform::ObservableProperty<MicUserPtr>("MIC_ITEM_KEY2")};
  platform::ObservableProperty<PresentPtr> presentItem_{"presentItem"};
  platform::ObservableProperty<UserList> usersList_{"usersList"};
  platform::ObservableProperty<UserList> waitingMicUsersList_{"waitingMicUsersList"};
};
