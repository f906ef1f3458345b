#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/QVRoomItem.h"
#include "dataservice/UserItem.h"
#include "liveroom/LiveMediaEngine.h"
#include "liveroom/LiveRoomServices.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveManagerDelegate.h"
#include "media/QVMovieGLView_Cocoa.h"
#include "platform/Notification.h"
#include "signalling/LiveChatSession.h"
#include "support/NotificationLog.h"

namespace livetest {

// One ordered log of calls shared by the doubles, so a test can read their interleaving.
struct CallLog {
  std::vector<std::string> calls;
  void add(std::string call) { calls.push_back(std::move(call)); }
  // The calls that start with `prefix`, in order.
  [[nodiscard]] std::vector<std::string> starting(const std::string& prefix) const;
  [[nodiscard]] size_t count(const std::string& call) const;
  // Position of the first call equal to `call`, or -1.
  [[nodiscard]] int indexOf(const std::string& call) const;
};

// A chat session that records what the room state does with it and answers from fields the
// test sets. Calls are logged as "session<N>.<call>".
class FakeChatSession : public LiveChatSession {
 public:
  FakeChatSession(std::shared_ptr<CallLog> log, int number, int32_t ispType)
      : ispType(ispType), log_(std::move(log)), number_(number) {}

  void setDelegate(std::weak_ptr<CasSessionDelegate> d) override { delegate = std::move(d); }
  void setUserItem(std::shared_ptr<UserItem> u) override { user = std::move(u); }
  void setRoomItem(std::shared_ptr<QVRoomItem> r) override { room = std::move(r); }
  void setSvrItem(std::optional<SvrItem> s) override { server = std::move(s); }
  void setEncryptKey(const std::vector<uint8_t>& k) override { key = k; }
  bool open() override;
  void close() override;

  [[nodiscard]] LiveChatSession::MicList micList() const override { return mics; }
  [[nodiscard]] LiveChatSession::UserList validUserList() const override { return users; }
  [[nodiscard]] LiveChatSession::UserList waitMicUserList() const override { return waiting; }
  [[nodiscard]] std::vector<MediaConfigItem> videoConfigItemList() const override { return configs; }
  [[nodiscard]] std::string cmsAddr() const override { return addr; }
  [[nodiscard]] std::string cmsPort() const override { return port; }
  [[nodiscard]] int32_t sessionKey() const override { return sessionKeyValue; }
  [[nodiscard]] int32_t flowerNumber() const override { return flowers; }
  [[nodiscard]] std::shared_ptr<UserItem> getUserItemWithUserId(const std::string& userId) const override;
  void replaceUserNameWithRefreshedNameUserItem(const UserItem& refreshed) override;

  void sendMessage(const std::string& text, int64_t to, bool isPrivate) override;
  void presentGoodsWithGoodId(int32_t goodId, int32_t baseGoodId, int32_t number, int64_t to, bool isPrivate) override;
  void presentDailyVotesGoodsWithGoodId(int64_t goodId, int32_t baseGoodId, int32_t number, int64_t to) override;
  void presentFlowersWithNumber(int32_t number, int64_t to) override;
  bool kickUserOutWithUserId(const std::string& userId, const std::string& opReason) override;
  bool enable(bool on, const std::string& userId) override;
  void switchVideo(bool on, int32_t index) override;

  // The server side: the login reply (media server, key, configurations) and a loss.
  void loginSucceeds();
  void disconnects(int type);

  const int32_t ispType;
  std::weak_ptr<CasSessionDelegate> delegate;
  std::shared_ptr<UserItem> user;
  std::shared_ptr<QVRoomItem> room;
  std::optional<SvrItem> server;
  std::vector<uint8_t> key;
  bool opened = false;
  bool closed = false;
  bool openAnswer = true;
  bool privileged = true;

  LiveChatSession::MicList mics;
  LiveChatSession::UserList users;
  LiveChatSession::UserList waiting;
  std::vector<MediaConfigItem> configs;
  std::string addr;
  std::string port;
  int32_t sessionKeyValue = 0;
  int32_t flowers = 0;

 private:
  std::string name(const std::string& call) const { return "session" + std::to_string(number_) + "." + call; }
  std::shared_ptr<CallLog> log_;
  int number_;
};

// An engine facade that records every call as "engine<N>.<call>(args)" and whose events the
// test raises.
class FakeMediaEngine : public LiveMediaEngine {
 public:
  FakeMediaEngine(std::shared_ptr<CallLog> log, int number) : log_(std::move(log)), number_(number) {}

  void setDelegate(std::weak_ptr<LiveMediaEngineDelegate> d) override { delegate_ = std::move(d); }
  void setRoomId(std::string v) override { add("setRoomId(" + v + ")"); }
  void setUserId(std::string v) override { add("setUserId(" + v + ")"); }
  void setUserNickName(std::optional<std::string> v) override { add("setUserNickName(" + v.value_or("<none>") + ")"); }
  void setPasswordMD5(std::string v) override { add("setPasswordMD5(" + v + ")"); }
  void setSessionKey(std::string v) override { add("setSessionKey(" + v + ")"); }
  void setConfigItem(const RTPMediaConfigItem& item, int slot) override;
  void setCmsAddr(std::string v) override { add("setCmsAddr(" + v + ")"); }
  void setCmsPort(std::string v) override { add("setCmsPort(" + v + ")"); }
  void setMicUserItem(const RTPMicItem& item, int slot) override;
  void playWithMicIndex(int slot) override;
  void closeWithMicIndex(int slot) override;
  void closeMobileRTP() override { add("closeMobileRTP"); }
  void switchAudio(bool on, int slot) override { add("switchAudio(" + flag(on) + "," + std::to_string(slot) + ")"); }
  void switchVideo(bool on, int slot) override { add("switchVideo(" + flag(on) + "," + std::to_string(slot) + ")"); }
  void switchAllAudio(bool on) override { add("switchAllAudio(" + flag(on) + ")"); }
  void switchAllVideo(bool on) override { add("switchAllVideo(" + flag(on) + ")"); }
  [[nodiscard]] int getRTPCocoaEventWithMicIndex(int slot) const override;
  VideoView getPresentMoviewViewWithMicIndex(int slot) override;

  // Raises an event for a slot, as the facade reports it.
  void raise(int event, int slot);
  [[nodiscard]] std::string prefix() const { return "engine" + std::to_string(number_) + "."; }

 private:
  static std::string flag(bool on) { return on ? "1" : "0"; }
  void add(const std::string& call) { log_->add(prefix() + call); }
  std::shared_ptr<CallLog> log_;
  int number_;
  std::weak_ptr<LiveMediaEngineDelegate> delegate_;
  std::map<int, int> events_;
  std::array<VideoView, 3> views_{};
};

// The services of the live room for unit tests: fake sessions and engines, a settable user and
// network, a gift catalogue whose answers the test releases, and the recorded visits.
class FakeServices : public LiveRoomServices {
 public:
  FakeServices() : log(std::make_shared<CallLog>()) {
    user = std::make_shared<UserItem>();
    user->userID = "10001";
    user->userName = "测试员";
  }

  std::shared_ptr<LiveChatSession> makeChatSession(int32_t ispType) override;
  std::shared_ptr<LiveMediaEngine> makeMediaEngine() override;
  std::shared_ptr<UserItem> currentUser() override { return user; }
  bool checkNetIsEnable() override { return network; }
  int32_t ispType() override { return isp; }
  void selectGiftItemWithGiftId(const std::string& baseGoodId, GiftCompletion completed) override;
  void insertVisterRoomItem(const QVRoomItem& room) override { visits.push_back(room); }

  // Answers every gift look-up made so far, in order.
  void answerGiftLookups();

  [[nodiscard]] std::shared_ptr<FakeChatSession> session() const {
    return sessions.empty() ? nullptr : sessions.back();
  }
  [[nodiscard]] std::shared_ptr<FakeMediaEngine> engine() const { return engines.empty() ? nullptr : engines.back(); }

  std::shared_ptr<CallLog> log;
  std::vector<std::shared_ptr<FakeChatSession>> sessions;
  std::vector<std::shared_ptr<FakeMediaEngine>> engines;
  std::shared_ptr<UserItem> user;
  bool network = true;
  int32_t isp = 1;
  std::map<std::string, GiftItem> catalogue;
  std::vector<std::pair<std::string, GiftCompletion>> giftLookups;
  std::vector<QVRoomItem> visits;
};

// The video area's side: records every delegate call as text ("didGotPlayerID(0,1,2,0)").
class RecordingDelegate : public QVLiveManagerDelegate {
 public:
  [[nodiscard]] bool respondsToDidGotPlayerID() const override { return responds; }
  void didGotPlayerID(int64_t id, bool showing, uint64_t slot, bool retry) override;
  void didFinishedInitPlayer(int32_t slot) override { add("didFinishedInitPlayer(" + std::to_string(slot) + ")"); }
  void didGotVideoReadyForVideoView(const VideoView& view, int64_t slot) override;
  void didVideoStartToRenderForPlayerID(int64_t id, const VideoView& view, int64_t slot) override;
  void didLostPlayerVideoView(const VideoView& view, int32_t slot) override;
  void didNoMedia(int32_t slot) override { add("didNoMedia(" + std::to_string(slot) + ")"); }
  void noUserOnMicFor(int32_t slot) override { add("noUserOnMicFor(" + std::to_string(slot) + ")"); }
  void didNeedRecoverPlay(int32_t slot, const VideoView& view, bool playing) override;
  void didDisconnectCASSessionWithDict(const platform::UserInfo& dict) override;
  void didEnterBackground(int32_t slot) override { add("didEnterBackground(" + std::to_string(slot) + ")"); }
  void didEnterForeground(int32_t slot) override { add("didEnterForeground(" + std::to_string(slot) + ")"); }
  void didEnableVideoPlayer(const VideoView& view, int64_t slot) override;

  bool responds = true;
  // When set, each didGotPlayerID is answered with playWithPlayID, as the video area does.
  std::weak_ptr<QVLiveManager> player;
  std::shared_ptr<CallLog> log;  // when set, calls also go there as "delegate.<call>"
  std::vector<std::string> calls;
  std::vector<std::pair<int64_t, VideoView>> views;  // the views handed over, with their slot
  std::vector<platform::UserInfo> disconnects;

 private:
  void add(const std::string& call);
};

using NotificationLog = testsupport::NotificationLog;

// Records.
std::shared_ptr<const UserItem> user(const std::string& id, const std::string& name = "");
std::shared_ptr<const QVMicItem> mic(int16_t slot, const std::string& performerId, const std::string& roomId = "12345",
                                     const std::optional<std::string>& fms = "10.0.0.5:1935");
MediaConfigItem config(int32_t slot, float width = 320, float height = 240);
// A room record; with a chat server when `withServer`.
std::shared_ptr<QVRoomItem> room(const std::string& id, const std::string& name = "房间", bool withServer = true);

}  // namespace livetest
