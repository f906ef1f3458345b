#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/UserItem.h"
#include "platform/Mutex.h"
#include "signalling/BaseSession.h"
#include "signalling/CasSessionDelegate.h"
#include "signalling/ChatLineInbox.h"
#include "signalling/LiveChatSession.h"
#include "signalling/MediaConfigItem.h"
#include "signalling/PresentFlowerItem.h"
#include "signalling/PresentGoodsItem.h"
#include "signalling/QVMicItem.h"
#include "signalling/RoomEventInbox.h"
#include "signalling/SendMessageItem.h"

struct STRU_CL_CAS_MANAGER_ON_USER_ID_V2;

// The connection to the chat server of the one room the user is in. It logs in with the room's
// id and password, keeps the stay alive with keep-alives and flower polls every 10 s, keeps a
// live picture of the room (members, waiting queue, microphones, media configurations, media
// servers, room status) from the server's messages, turns chat lines, gifts, flowers, notices
// and manager actions into notifications, and offers the user's actions.
//
// Used once: the owner makes a new session for every connection attempt.
//
// Threads (see BaseSession for the session's own threads):
// - main: setters, open(), close(), the actions, the timers.
// - dispatch queue: every message handler, and every change of the room picture.
// - socket queue: the connection reports, and the re-keying by a login reply.
// - any thread: the readers below.
// The room picture (members, microphones, waiting queue, media configurations, media server)
// is published as an immutable snapshot (RoomPicture): a change copies the picture, edits the
// copy and replaces the published one, on the dispatch queue only. Readers on any thread hold a
// consistent snapshot for as long as they keep it; its records are never changed afterwards.
// Records handed out for editing (the data-source answers, the users inside notifications) are
// copies, never the published ones. Every delegate call and notification reaches the main
// thread without waiting.
// As the records' data source (MicItemDataSource, a RoomUserSource) it answers the questions of
// the chat lines, gifts, flowers and microphones it builds; as LiveChatSession it is what the
// room state drives.
class CasSession : public BaseSession, public MicItemDataSource, public LiveChatSession {
 public:
  using LiveChatSession::MicList;
  using LiveChatSession::UserList;
  using LiveChatSession::UserPtr;

  // One published state of the room. Immutable once published.
  struct RoomPicture {
    UserList userList;       // every member present
    UserList validUserList;  // the members not hidden (the same records), in member order
    MicList micList;         // occupied microphones
    UserList waitMicUserList;
    std::vector<MediaConfigItem> videoConfigItemList;  // element i for microphone i
    std::string cmsAddr;
    std::string cmsPort;
  };

  // Disconnect types.
  enum : int32_t {
    kDisconnectNetwork = 1,
    kDisconnectWrongPassword = 2,
    kDisconnectGuestRefused = 3,
    kDisconnectOther = 5
  };
  // Status.
  enum : int32_t { kStatusCreated = 1, kStatusReady = 2, kStatusConnected = 3 };

  static std::shared_ptr<CasSession> initWithIspType(int32_t ispType);
  struct PassKey {
   private:
    friend class CasSession;
    PassKey() = default;
  };
  CasSession(PassKey, int32_t ispType);
  ~CasSession() override;

  void setDelegate(std::weak_ptr<CasSessionDelegate> delegate) override;
  std::shared_ptr<CasSessionDelegate> delegate() const;
  // The connection's setters, as the room state reaches them.
  void setUserItem(std::shared_ptr<UserItem> user) override { BaseSession::setUserItem(std::move(user)); }
  void setRoomItem(std::shared_ptr<QVRoomItem> room) override { BaseSession::setRoomItem(std::move(room)); }
  void setSvrItem(std::optional<SvrItem> server) override { BaseSession::setSvrItem(std::move(server)); }
  void setEncryptKey(const std::vector<uint8_t>& key) override { BaseSession::setEncryptKey(key); }

  bool open() override;
  void close() override;

  // ---- Plain readers ----------------------------------------------------------------------
  int32_t status() const { return status_; }
  int32_t sessionKey() const override { return sessionKey_; }
  int32_t flowerNumber() const override { return flowerNumber_; }
  int32_t disconnectType() const { return disconnectType_; }
  int32_t roomProperty() const { return roomProperty_; }
  // The received chat lines so far: arrived, dropped unseen in a flood, waiting for the main thread.
  ChatLineInbox::Counts chatLineCounts() const { return chatLines_->counts(); }
  // The gift and system-message notices so far, the same way.
  RoomEventInbox::Counts roomEventCounts() const { return roomEvents_->counts(); }
  int32_t roomStatus() const { return roomStatus_; }
  int32_t ispType() const { return ispType_; }
  std::string cmsAddr() const override;
  std::string cmsPort() const override;
  std::optional<std::string> disconnectTipStr() const;
  // For the diagnostics page.
  std::string defaultIspType() const { return std::to_string(ispType_); }
  std::string cmsAddrForShakeDebug() const { return cmsAddr(); }

  // ---- Room picture (any thread) ----------------------------------------------------------
  // The whole picture as last published; the lists below are parts of it.
  std::shared_ptr<const RoomPicture> picture() const;
  UserList userList() const;
  UserList validUserList() const override;
  MicList micList() const override;
  UserList waitMicUserList() const override;
  std::vector<MediaConfigItem> videoConfigItemList() const override;
  int getVideoPlayerNumber() const;

  // The published member with that id, or null.
  UserPtr getUserItemFromUserListWithUserId(const std::string& userId) const;
  // A copy of the member, or a new placeholder named by the id (not added to any list); also
  // the records' answer (RoomUserSource).
  std::shared_ptr<UserItem> getUserItemWithUserId(const std::string& userId) const override;

  // The member order: greater sortPriorityNum first, then the smaller user id (64-bit).
  static bool getUserListComparator(const UserPtr& a, const UserPtr& b);

  // Copy the refreshed record's name, or user-state word, to the member with its id (done on
  // the dispatch queue, after the messages received so far).
  void replaceUserNameWithRefreshedNameUserItem(const UserItem& refreshed) override;
  void replaceUserStateWithRefreshedStateUserItem(const UserItem& refreshed);

  // ---- Actions (main thread; each queues one request) ------------------------------------
  void sendMessage(const std::string& text, int64_t toUserWithId, bool isPrivate) override;
  void presentGoodsWithGoodId(int32_t goodId, int32_t withBaseGoodId, int32_t withNumber, int64_t toUserWithId,
                              bool isPrivate) override;
  void presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t withBaseGoodId, int32_t withNumber,
                                        int64_t toUserWithId) override;
  void presentFlowersWithNumber(int32_t number, int64_t toUserWithId) override;
  // YES forbids text chat (parameter 0), NO allows it (parameter 1); the caller passes the
  // target's current may-send flag. False without privilege; nothing is sent then.
  bool enable(bool on, const std::string& userSendMessageWithUserId) override;
  bool kickUserOutWithUserId(const std::string& userId, const std::string& opReason) override;
  void switchAudio(bool on, int32_t withIndex);
  void switchVideo(bool on, int32_t withIndex) override;
  void sendAskActionRqWithType(uint8_t type, int64_t withTargetUserId, uint32_t otherParam);
  void sendManageOnUserRqWithTargetUserId(const std::string& targetUserId, uint8_t withManageType,
                                          uint32_t withOtherParam, const std::string& optReason);
  void sendGetJobGiftRq();
  // Queues a 1015 with the member's user-state word.
  void sendEnableOnlineStatus(const UserItem& user);

  bool hasPrivilegeToKickOutUserWithUserId(const std::string& userId) const;
  bool hasPrivilegeToForbidSendTextWithUserId(const std::string& userId) const;
  // The two tables, for an own member and a target member.
  static bool mayKickOut(const UserItem& own, const UserItem& target);
  static bool mayForbidText(const UserItem& own, const UserItem& target);
  // Type 0 asks the text-chat table, type 1 the removal table.
  bool hasPrivilegeToActionWithActionType(int32_t type, const std::string& withTargetUserId) const;

  // ---- Data sources of the room records ---------------------------------------------------
  void userItemRenamed(const UserItem& renamed) override;
  std::optional<std::string> getRTMPAddrWithMicItem(QVMicItem& micItem) override;
  std::optional<std::string> getRoomIdMicItem(QVMicItem& micItem) override;
  std::optional<MediaConfigItem> getVideoConfigItemWithMicIndex(int index) override;

  // The TCP client's reports.
  void tcpNet(KUVTcpNet& net, const std::string& didConnectToHost, uint16_t serverPort) override;
  void tcpNet(KUVTcpNet& net, int32_t didDisconnectWithError) override;
  using BaseSession::tcpNet;

 protected:
  void setReadyStatusIfNeeded() override;
  void dispatchRsWithData(const Bytes& body) override;
  void scheduleSendRq() override;
  void didReceiveOnConnection(const Bytes& body) override;

 private:
  std::shared_ptr<CasSession> self();
  std::string ownUserId() const;
  int32_t ownRoomId() const;
  int64_t ownUserId64() const;

  // Connection, login and timers.
  void login();
  void dealLoginRsWithBuffer(const Bytes& body);
  void dealCasDisconnectWithNoticeNeeded(bool notice);
  void startScheduleSortUserListTimer();
  void stopScheduleSortUserListTimer();
  void sortUserListTick();
  template <class Record>
  void queue(Record& record);
  template <class Record>
  void sendNow(Record& record);
  void requestServerInfo(uint16_t infoType);

  // Members, microphones and room state.
  void dealNewUserEnterfyNotifyWithBuffer(const Bytes& body);
  void dealUserLeaveNotifyWithBuffer(const Bytes& body);
  void dealMediaConfigIDWithBuffer(const Bytes& body);
  void dealUserInfoCHGIDWithBuffer(const Bytes& body);
  void dealUserStateCHGIDWithBuffer(const Bytes& body);
  void dealRoomPropertyChangeIDWithBuffer(const Bytes& body);
  void dealMicOrderNotifyWithBuffer(const Bytes& body);
  void dealMicStateNotifyWithBuffer(const Bytes& body);
  void dealSpeakerChannelNotifyWithBuffer(const Bytes& body);
  void dealRoomFmsListIDWithBuffer(const Bytes& body);
  template <class ListRecord>
  void dealUserList(const Bytes& body);
  void dealRoomFmsChangeIDWithBuffer(const Bytes& body);
  void addMicItemToMicList(const std::shared_ptr<const QVMicItem>& mic);
  void removeMicItemToMicList(int16_t micIndex);
  void sortValidUserList();

  // Dispatch queue: copies the published picture, lets `edit` change the copy, publishes it.
  template <class Edit>
  void updatePicture(Edit edit);
  // Dispatch queue: a copy of `edited` takes the place of the member with its id in both lists
  // (nothing when no member has that id).
  void replaceMember(const UserItem& edited);
  // A copy of the published member for handing out, or null.
  std::shared_ptr<UserItem> memberCopy(const std::string& userId) const;

  // Chat, gifts, flowers and management.
  // Hands the line, made here and read only after, to the inbox that posts kNewMsgRecv with it on
  // the main thread (kChatLinesSkipped ahead of the lines after a gap, in a flood).
  void postChatLine(std::shared_ptr<const SendMessageItem> item);
  // Hands a gift or system-message notice, made here and read only after, to the inbox that
  // posts it on the main thread.
  void postRoomEvent(platform::Notification notice);
  void dealMessageNotifyWithBuffer(const Bytes& body);
  void dealMessageV2NotifyWithBuffer(const Bytes& body);
  void dealPresentGoodsRsWithBuffer(const Bytes& body);
  void dealPresentGoodsIDWithBuffer(const Bytes& body);
  void dealPresentGoodsIDV4WithBuffer(const Bytes& body);
  void dealPresentGoodsIDV5WithBuffer(const Bytes& body);
  void dealDailyVoteGiftWithBuffer(const Bytes& body);
  void dealAskActionRQWithBuffer(const Bytes& body);
  void dealAskActionRQV2WithBuffer(const Bytes& body);
  void dealAskActionRQV3WithBuffer(const Bytes& body);
  template <class Reply>
  void dealAskActRs(const Bytes& body);
  void dealManagerOnUserIDWithBuffer(const Bytes& body);
  void dealManagerOnUserIDV2WithBuffer(const Bytes& body);
  void dealManagerOnUserIDWithManagerStru(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru, int withStruVer);
  void forbidIpOrKickManagerOnUserNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru, int withStruVer);
  void micChangeManagerOnUserNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru);
  void makeTopManagerOnUserNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru);
  void forbidTextManagerOnUserNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru, int withStruVer);
  void managerUserRoleChangeNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru);
  void watchTalkManagerOnUserNotification(const STRU_CL_CAS_MANAGER_ON_USER_ID_V2& stru);
  void dealManageRoomNotifyWithBuffer(const Bytes& body);
  void dealKingKickUserWithBuffer(const Bytes& body);
  void dealSendNotifyIDV2WithBuffer(const Bytes& body);
  void pushTextMessageToSendList(const std::string& text, int64_t toUserWithId, bool isPrivate);
  void pushSystemMsgNotificationWithMsg(const std::optional<std::string>& msg, int32_t type);
  void pushSystemMsgNotificationWithDic(platform::UserInfo dic, int32_t type, int32_t messageType);

  const int32_t ispType_;
  std::atomic<int32_t> status_{kStatusCreated};
  std::atomic<int32_t> sessionKey_{0};
  std::atomic<int32_t> flowerNumber_{0};
  std::atomic<int32_t> disconnectType_{0};
  std::atomic<int32_t> roomProperty_{0};
  std::atomic<int32_t> roomStatus_{0};
  int32_t recvUserListPackCount_ = 0;  // dispatch thread only
  std::atomic<int32_t> sendFmsListRequestCountDownNumber_{6};

  mutable platform::Mutex textMutex_;
  // Absent until a refusal brings a text.
  std::optional<std::string> disconnectTipStr_ GUARDED_BY(textMutex_);

  mutable platform::Mutex delegateMutex_;
  std::weak_ptr<CasSessionDelegate> delegate_ GUARDED_BY(delegateMutex_);

  // Held only to read or replace the pointer; the picture itself is never changed.
  mutable platform::Mutex pictureMutex_;
  std::shared_ptr<const RoomPicture> picture_ GUARDED_BY(pictureMutex_);

  platform::Mutex sortTimerMutex_;
  std::shared_ptr<platform::Timer> sortUserListTimer_ GUARDED_BY(sortTimerMutex_);

  const std::shared_ptr<ChatLineInbox> chatLines_;
  const std::shared_ptr<RoomEventInbox> roomEvents_;
};

template <class Edit>
void CasSession::updatePicture(Edit edit) {
  auto next = std::make_shared<RoomPicture>(*picture());
  edit(*next);
  platform::MutexLock lock(pictureMutex_);
  picture_ = std::move(next);
}

// Packs a request into a 2048-byte buffer; a request that does not pack is dropped, not sent empty.
template <class Record>
void CasSession::queue(Record& record) {
  char buffer[2048];
  const int n = record.Pack(buffer, sizeof buffer);
  addSendDataToSendList(Bytes(buffer, buffer + std::max(n, 0)));
}

template <class Record>
void CasSession::sendNow(Record& record) {
  char buffer[2048];
  const int n = record.Pack(buffer, sizeof buffer);
  sendAESEncryptRsWithBytes(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(std::max(n, 0)));
}
