#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "peers/room/ChatRoomSetup.h"
#include "peers/room/ScriptedRoomServer.h"
#include "platform/Mutex.h"

namespace peers {

// The loopback chat server of the rooms it is given. It admits logins (checking the room's
// password and whether guests may enter), answers the client's requests from the room's
// state, relays chat lines, gifts, flowers and manager actions to the room, and keys each
// connection with the login reply's key from then on.
//
// A test scripts it: what the login reply says, how any message is answered, what is sent
// unasked, when connections drop or stop being answered; and it reads what arrived, in order.
class ChatServer : public ScriptedRoomServer {
 public:
  // The login reply, when a test decides it instead of the room.
  struct LoginReply {
    uint8_t result = 1;
    std::string reason;  // UTF-8
    int sessionKey = 4242;
    std::string newKey;  // sent as it is; its length need not be valid
  };

  // `initialKey` empty: the configured initial chat-server key.
  explicit ChatServer(std::vector<ChatRoomSetup> rooms, std::string initialKey = {});
  ~ChatServer() override;

  std::string name() const override { return "chat-server"; }
  void stop() override;

  void setLoginReply(std::optional<LoginReply> reply);
  // Asked (on the server's thread, without its lock) before a user's gift is relayed: a
  // catalogue gift (`package` false) is refused with "账号余额不足" when it answers false, a
  // package gift with a failed answer. None: every gift is free.
  using GiftCashier =
      std::function<bool(int64_t userId, int64_t giftId, int32_t baseGiftId, int32_t count, bool package)>;
  void setGiftCashier(GiftCashier cashier);
  // Sends chat lines, gifts and flowers to the occupied rooms every `interval` (the demo's
  // traffic).
  void startChatter(std::chrono::milliseconds interval);
  // What a flooding room sends.
  enum class Flood {
    kChatLines,       // "刷屏 <n>" from the room's first member
    kGifts,           // the chatter's gifts in turn (GIFs and counted shapes), first member to the next
    kSystemMessages,  // room notices "公告 <n>"
  };
  // A flooding room: sends `count` items of `kind` at once to everyone in each occupied room,
  // n counting on over the server's life.
  void flood(Flood kind, size_t count);
  void floodChatLines(size_t count) { flood(Flood::kChatLines, count); }

 private:
  struct Client;

  void onAccept(ConnectionId id) override;
  void onClose(ConnectionId id) override;
  void handle(ConnectionId id, const Bytes& body) override;
  bool keyedByReply(ConnectionId id) const override;

  void handleLogin(ConnectionId id, const Bytes& body);
  void handleInfoRequest(ConnectionId id, const Bytes& body);
  void handleAskAction(ConnectionId id, const Bytes& body);
  void handleMessage(ConnectionId id, const Bytes& body);
  void handlePresentGoods(ConnectionId id, const Bytes& body);
  void handlePackagePresent(ConnectionId id, const Bytes& body);
  void handleManageOnUser(ConnectionId id, const Bytes& body);
  void handleUserState(ConnectionId id, const Bytes& body);

  void sendMemberList(ConnectionId id, const ChatRoomSetup& room);
  void sendToRoom(int roomId, const Bytes& body, ConnectionId except = 0);
  void chatterTick(unsigned n);
  // Every other tick one visitor (ChatRoomSetup::comingAndGoing) of each visited room leaves; on
  // the ticks between, the one away longest comes back.
  void crowdTick(unsigned n);

  mutable platform::Mutex mutex_;
  std::map<int, ChatRoomSetup> rooms_ GUARDED_BY(mutex_);
  std::map<int, std::vector<ChatRoomMember>> awayVisitors_ GUARDED_BY(mutex_);  // by room
  std::map<ConnectionId, Client> clients_ GUARDED_BY(mutex_);
  std::optional<LoginReply> loginReply_ GUARDED_BY(mutex_);
  GiftCashier cashier_ GUARDED_BY(mutex_);
  int nextSessionKey_ GUARDED_BY(mutex_) = 5000;
  std::map<int, size_t> chatterGiftsSent_ GUARDED_BY(mutex_);  // by room id
  size_t floodSent_ GUARDED_BY(mutex_) = 0;

  platform::Mutex chatterMutex_;
  std::condition_variable chatterStop_;
  bool stopping_ GUARDED_BY(chatterMutex_) = false;
  std::thread chatter_;  // started under chatterMutex_ (not once stopping_), joined by stop()
};

}  // namespace peers
