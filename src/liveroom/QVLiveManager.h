#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "liveroom/LiveMediaEngine.h"
#include "liveroom/LiveRoomServices.h"
#include "liveroom/QVLiveManagerDelegate.h"
#include "liveroom/QVRoomChatHistoryManager.h"
#include "liveroom/QVRoomMicStatus.h"
#include "platform/Notification.h"

// The single live-room manager: it holds the entered room's state (QVRoomMicStatus, which owns
// the chat session and the three-slot ring), its chat history, the media engine facade made for
// each opened chat session, the recent contacts and the typed room passwords. It turns each
// microphone list into played engine slots, hands the engine's per-slot events to its delegate
// (the video area), re-posts the room's events under the live room's names, and follows the
// application's lifecycle.
//
// Threads: main thread only. Everything it hears arrives there: the room state's property
// changes (synchronously inside the change), the chat session's notifications and the room
// state's relays, the engine's events, the gift catalogue's answers, the application's
// lifecycle notifications. It reads the room only through the room state, whose lists are the
// session's immutable snapshots; it never changes a record it did not make.
class QVLiveManager : public LiveMediaEngineDelegate, public std::enable_shared_from_this<QVLiveManager> {
 public:
  using UserPtr = std::shared_ptr<const UserItem>;
  using UserList = std::vector<UserPtr>;
  using VideoView = LiveMediaEngine::VideoView;

  // Contacts beyond this many are cut back to the most recent kContactsKeptOnOverflow.
  static constexpr size_t kContactsSoftLimit = 50;
  static constexpr size_t kContactsKeptOnOverflow = 10;
  // Contacts appended to a receiver list after the performers.
  static constexpr int kContactsPerReceiverList = 5;

  // The one manager of the run, on the real subsystems.
  static std::shared_ptr<QVLiveManager> manager();
  // A manager of its own (tests, benchmarks).
  static std::shared_ptr<QVLiveManager> make(std::shared_ptr<LiveRoomServices> services,
                                             LiveRoomSettings settings = {});
  QVLiveManager(std::shared_ptr<LiveRoomServices> services, LiveRoomSettings settings);
  ~QVLiveManager() override;
  QVLiveManager(const QVLiveManager&) = delete;
  QVLiveManager& operator=(const QVLiveManager&) = delete;

  // ---- Room (lifecycle) ----------------------------------------------------------------------
  void setCurrentRoomItem(const std::shared_ptr<QVRoomItem>& room, std::optional<std::string> targetUserID);
  void updateCurrentRoomItem(const std::shared_ptr<QVRoomItem>& room, bool needHandleCasConnection);
  void closeAllPlayers();
  void cleanAllSession();
  void reopenSession();
  void setMicStutasRoomItemPwd(std::optional<std::string> password);
  void setUserInputedRoomPwd(const std::optional<std::string>& password, const std::optional<std::string>& roomID);
  std::optional<std::string> loadUserInputedRoomPwdWithRoomID(const std::string& roomID) const;

  // ---- Room-state accessors ------------------------------------------------------------------
  const std::shared_ptr<QVRoomMicStatus>& roomMicStatus() const { return roomMicStatus_; }
  const std::shared_ptr<QVRoomChatHistoryManager>& roomChatHistoryManager() const { return roomChatHistoryManager_; }
  std::string currentRoomID() const;
  std::string currentRoomName() const;
  std::string currentRoomUrlString() const;
  std::optional<std::string> currentMicUserID() const;
  std::optional<std::string> currentMicUserName() const;
  std::optional<std::string> leftMicUserID() const;
  std::optional<std::string> rightMicUserID() const;
  std::string availableMicUserIDs() const;
  size_t micNumber() const;
  UserList usersList() const;
  std::shared_ptr<UserItem> getUserItemWithUserId(const std::string& userId) const;
  void updateMicUserItem(const UserItem& user);
  LiveChatSession::MicList getValidMicList() const;
  std::optional<std::string> getTargetUserId() const;
  bool alreadyScrollToValidUserWhenFirstEnter() const;
  void setAlreadyScrollToValidUserWhenFirstEnter(bool on);
  bool isAlertLoginShowed() const;
  void setRoomIsAlertLoginShowed(bool on);

  int64_t startTime = 0;  // ms since 1970; kept for the room screen
  bool allowEnterRoomIn3GMode = false;
  int32_t currentMicIndex() const { return currentMicIndex_; }
  void setCurrentMicIndex(int32_t slot);
  std::shared_ptr<QVLiveManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<QVLiveManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  bool userCloseAudio() const { return userCloseAudio_; }
  bool userCloseVideo() const { return userCloseVideo_; }
  const std::shared_ptr<LiveMediaEngine>& mobileRTP() const { return mobileRTP_; }

  // ---- Application lifecycle (also reached through the application notifications) ----------
  void appWillResignActive();
  void appDidBecomeActive();
  void appDidEnterBackground();
  void appWillEnterForeground();

  // ---- Playing the microphones ----------------------------------------------------------------
  void loadNewMediaLib();
  void loadNewMediaLibIfNeeded();
  void stopMediaLib();
  void setMediaLibConfig();
  void setMediaLibConfigIfNeededWithIndex(int32_t slot);
  void updateMediaLibConfigWithMicItem(const RTPMicItem& mic);
  void startMediaLibWithMicIndex(int32_t slot);
  void playWithPlayID(int64_t playID, int32_t slot);
  void retryPlayWhenNoMediaInMicIndex(int32_t slot);
  void setAllPlayerAudioEnable(bool on);
  void enableShowingViewVideo(bool on);
  void enableNotShowingViewVideo(bool on);
  void enablePlayerVideo(bool on, int32_t slot);
  VideoView getVideoViewWithIndex(int32_t slot) const;
  bool currentViewIsPlaying() const;
  void setMicPlayStatus(int32_t status, int32_t slot);
  int32_t getMicPlayStatusInMicIndex(int32_t slot) const;
  int32_t currentStatus() const;
  bool isStandardSizeInMicIndex(int32_t slot) const;
  VideoSize videoActualSizeInMicIndex(int32_t slot) const;
  std::optional<std::string> getMicUserPlayIPAndPortWithMicIndex(int32_t slot) const;
  static RTPMicItem getRtpMicItemWithMicItem(const QVMicItem& mic);
  // The media-server part "a.b.c.d:port" of a play address, or nothing.
  static std::optional<std::string> playIPAndPortOf(const std::string& playUrl);
  // The play addresses the players were started with, one a line in slot order; "" when no
  // player runs (for the developer pages). A slot's address is forgotten when its microphone
  // empties, and all are when the engine stops (leaving or switching the room, a new server).
  std::string getCurrentRtmpList() const;

  void mediaEngineEventChange(int previousEvent, int currentEvent, int micIndex) override;

  // ---- Contacts and receiver lists ------------------------------------------------------------
  void addUserItemToContractUserlist(const UserPtr& user);
  // Removes the contact with the user's id (records are new objects after a reconnect).
  bool removeUserItemFromContractUserlist(const UserItem& user);
  void cleanContactUserlist() { currentContactUserList_.clear(); }
  UserList getCurrentContactUserlist() const { return currentContactUserList_; }
  static UserPtr getAllUserRefUserItem();
  UserList getValidOnMicUserList() const;
  UserList chatPanelUserList() const;
  UserList giftPanelUserList() const;
  UserList privateChatPanelUserList() const { return giftPanelUserList(); }

  // ---- Sending --------------------------------------------------------------------------------
  void sendMessage(const std::string& text, int64_t toUserWithId, bool isPrivate);
  void presentGoodsWithGoodId(int32_t goodId, int32_t baseGoodId, int32_t number, int64_t toUserWithId, bool isPrivate);
  void presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t baseGoodId, int32_t number, int64_t toUserWithId);
  void sendFlowerToUserWithUseId(int64_t userId, int32_t flowerNumber);
  bool kickUserOutRoomWithUserId(const std::string& userId, const std::string& opReason);
  bool controlUserSendTextWithUserId(const std::string& userId, bool isEnable);
  int64_t flowerNumber() const;

  // Registers the application notifications and the room's notifications (after removing
  // every earlier registration of the manager).
  void addNotification();
  void addObserverForRoomStatus();

 private:
  using Handler = void (QVLiveManager::*)(const platform::Notification&);
  void observe(const char* name, Handler handler);
  void registerApplicationNotifications();
  std::array<int32_t, 3> currentPreviousNext() const;

  // Room events (re-posts and flows).
  void onMicItemChanged(const QVRoomMicStatus::MicUserPtr& item);
  void onUsersListChanged();
  void onWaitingMicUsersListChanged();
  void onWorldGiftChanged(const QVRoomMicStatus::PresentPtr& item);
  void onUserStateChanged(const platform::Notification& n);
  void onMicListChanged(const platform::Notification& n);
  void onVideoTypeCountChanged(const platform::Notification& n);
  void onSystemMessage(const platform::Notification& n);
  void onInsufficientFund(const platform::Notification& n);
  void onNewFlowerNumber(const platform::Notification& n);
  void onPresentGoods(const platform::Notification& n);
  void onPresentFlowers(const platform::Notification& n);
  void onUserEnterOrLeave(const platform::Notification& n);
  void onRecoverCurrentPlay(const platform::Notification& n);
  void onCasDisconnected(const platform::Notification& n);
  void onChangedLeftMic(const platform::Notification& n);
  void onChangedRightMic(const platform::Notification& n);
  void onDailyVotesGiftSuccess(const platform::Notification& n);
  void onDailyVotesGiftFail(const platform::Notification& n);
  void onReceiveDailyVotesGift(const platform::Notification& n);
  void onOpenCasSession(const platform::Notification& n);
  void onStopCasSession(const platform::Notification& n);
  void onCasLoginSuccess(const platform::Notification& n);
  void onMediaServerChanged(const platform::Notification& n);
  void onApplicationEvent(const platform::Notification& n);

  // Playing.
  void handleMicList();
  void pageChanged(int32_t otherSlot);
  bool mediaInfoKnown() const;
  // Starts the slots whose play was asked before the media server or configuration was known.
  void playWaitingSlots();
  void armFirstFrameWait(int32_t slot);
  void disarmFirstFrameWait(int32_t slot);

  const std::shared_ptr<LiveRoomServices> services_;
  const LiveRoomSettings settings_;
  bool userCloseAudio_ = false;
  bool userCloseVideo_ = false;
  int32_t currentMicIndex_ = 0;
  std::weak_ptr<QVLiveManagerDelegate> delegate_;
  std::shared_ptr<QVRoomMicStatus> roomMicStatus_;
  std::shared_ptr<QVRoomChatHistoryManager> roomChatHistoryManager_;
  std::shared_ptr<LiveMediaEngine> mobileRTP_;
  UserList currentContactUserList_;
  std::map<std::string, std::string> roomPwdDict_;

  // Changes whenever a room is entered or left; a gift answer made for another room is dropped.
  uint64_t roomGeneration_ = 0;
  // Per slot: the ring item whose play waits for the media server or configuration.
  std::array<std::weak_ptr<QVMicUserItem>, 3> waitingForMedia_{};
  // Per slot: changes at each start and when the first picture (or a close) ends the wait.
  std::array<uint64_t, 3> firstFrameWait_{};
  // Per slot: the play address its player was started with; empty while none was.
  std::array<std::string, 3> playAddresses_{};
};
