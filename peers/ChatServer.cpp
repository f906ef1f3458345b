/*
 * Plays the server side of chat rooms: it admits logins to the rooms it was given, answers
 * requests and passes on what one user does to the others. A connection gets a Client entry in
 * onAccept, handleLogin fills it and onClose removes it; most handlers ignore a connection whose
 * entry is not logged in. Connection handlers, the chatter thread and flood share the rooms,
 * clients and counters under mutex_. They copy what they need under that lock and send after
 * releasing it, because sendToRoom takes the same lock. The chatter's stop flag has a mutex of its
 * own, chatterMutex_.
 */
#include "peers/ChatServer.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "foundation/GB18030.h"
#include "peers/room/GbText.h"
#include "platform/Mutex.h"
#include "signalling/CasGiftMessages.h"
#include "signalling/CasManagerMessages.h"
#include "signalling/CasMessageRecords.h"
#include "signalling/CasMicMessages.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CasRoomMessages.h"
#include "signalling/RoomSignallingSettings.h"

namespace peers {

namespace {

// Ids from here up count as guests. In a room that refuses guests, 10000010000 is turned away and
// 10000009999 is not.
constexpr int64_t kFirstGuestId = 10000010000;
const char* const kWrongPassword = "房间密码不正确";
const char* const kGuestsRefused = "本房间不允许游客进入,请登录后进入房间!若未注册,请注册后登录!";

// Text that cannot be converted becomes an empty string, so a record still goes out, with that
// text blank.
std::string gb(const std::string& utf8) { return UTF8ToGB18030(utf8).value_or(std::string()); }

// Taking the array by reference keeps its size N, which a plain pointer would lose. The result is
// a copy and does not depend on the record's lifetime.
template <size_t N>
std::string textOf(const char (&field)[N]) {
  return std::string(StruRecord::TextOf(field));
}

// Builds the widest user record in use here. Messages that carry a smaller one take its base part,
// as the entry notices do.
STRU_CHAT_USER_INFO_V5 userRecordOf(const ChatRoomMember& m) {
  STRU_CHAT_USER_INFO_V5 u;
  u.userId = m.userId;
  setText(u.name, m.name);
  u.roleCode = m.roleCode;
  u.userState = m.userState;
  u.attributeWord = m.attributeWord;
  u.extWord = m.extWord;
  return u;
}

// Gives 16 hexadecimal characters that are used as they are, one key byte each. That makes 16
// bytes, one of the lengths handleLogin accepts for switching keys.
std::string randomKey() {
  static const char kHex[] = "0123456789ABCDEF";
  std::random_device rd;
  std::string key(16, '0');
  for (char& c : key) c = kHex[rd() % 16];
  return key;
}

// Every animation the room has: super gifts (their GIFs) between ordinary gifts sent in each
// count that draws a shape, and a plain count now and then.
struct ChatterGift {
  int id;
  int count;
};
// Readers wrap around the 15 entries by remainder. The chatter starts each room at entry 0, a
// super gift; a first flood starts at entry 1.
constexpr ChatterGift kChatterGifts[] = {{201, 1},    {101, 99},  {102, 188}, {202, 1},    {103, 521},
                                         {104, 3},    {101, 999}, {203, 1},   {102, 1314}, {103, 6666},
                                         {104, 9999}, {201, 1},   {101, 33},  {102, 66},   {103, 5}};

// What the room's own chatter and a flood send: a gift from one member to another, a member's
// line, a room notice.
STRU_CL_CAS_PRESENT_GOODS_ID_V4 giftRecord(const ChatRoomMember& from, const ChatRoomMember& to,
                                           const ChatterGift& gift) {
  STRU_CL_CAS_PRESENT_GOODS_ID_V4 record;
  record.srcUserId = from.userId;
  setText(record.srcName, from.name);
  record.srcAttributeWord = from.attributeWord;
  record.dstUserId = to.userId;
  setText(record.dstName, to.name);
  record.dstAttributeWord = to.attributeWord;
  record.giftId = gift.id;
  record.baseGiftId = gift.id;
  record.number = gift.count;
  return record;
}

STRU_CL_CAS_MESSAGE_DATA_ID_V2 lineRecord(int roomId, const ChatRoomMember& from, const std::string& text) {
  STRU_CL_CAS_MESSAGE_DATA_ID_V2 line;
  line.roomId = roomId;
  line.srcUserId = from.userId;
  line.styleValue3 = STRU_CL_CAS_MESSAGE_DATA_ID::kDefaultStyleValue3;
  line.fontName = gb("宋体");
  line.text = gb(text);
  // Has to come after the font name and the text are set, since it packs them into the content
  // that is sent; text assigned later would not be in it.
  line.packDataBuff();
  line.srcUserInfo = userRecordOf(from);
  return line;
}

STRU_CL_CAS_MANAGER_ON_ROOM_ID noticeRecord(const std::string& text) {
  STRU_CL_CAS_MANAGER_ON_ROOM_ID notice;
  notice.actionType = 5;  // a room notice
  setText(notice.content, text);
  return notice;
}

// Reads the message id from the first two bytes, low byte first: 0x34 0x12 gives 0x1234. A body
// shorter than that gives 0 instead of a read past its end.
uint16_t msgIdOf(const std::vector<uint8_t>& body) {
  return body.size() < 2 ? 0 : static_cast<uint16_t>(body[0] | (body[1] << 8));
}

}  // namespace

// What the server knows of one connection. Until a login is admitted it holds these defaults, and
// loggedIn keeps it out of room broadcasts and member lists.
struct ChatServer::Client {
  int roomId = 0;
  bool loggedIn = false;
  // True once the connection was switched to the key sent in the login reply; keyedByReply reports
  // it.
  bool underReplyKey = false;
  int sessionKey = 0;
  // Flowers left to give on this connection. Set from the room's number at login and lowered by
  // each present, but not below zero.
  int flowers = 0;
  ChatRoomMember member;
};

// An empty initialKey means the key from the shared signalling settings.
ChatServer::ChatServer(std::vector<ChatRoomSetup> rooms, std::string initialKey)
    : ScriptedRoomServer(initialKey.empty() ? RoomSignallingSettings::shared().casInitialEncryptKey() : initialKey) {
  // The id is read before the setup is moved from, because the move happens in the assignment
  // itself. Of two setups with the same id, the later one stays.
  for (auto& setup : rooms) rooms_[setup.roomId] = std::move(setup);
  // Room texts travel in GB18030. A process's first conversion loads the converter (20-40 ms
  // on a loaded machine): a server does that when it starts, not in its first client's login.
  (void)gb("");
  // Comes last: once it listens, handlers may run, and they need the rooms in place.
  listen();
}

// The connections' handlers use this object: stop them before it goes.
ChatServer::~ChatServer() { stop(); }

// Ends the chatter thread before the connections, so nothing is still sending chatter while the
// base class stops. A later startChatter does nothing, as stopping_ stays set.
void ChatServer::stop() {
  {
    // The flag changes under the mutex the chatter waits with, so the wake-up cannot fall between
    // its check and its wait. The lock is released before the join, because the thread needs it to
    // leave its wait.
    platform::MutexLock lock(chatterMutex_);
    stopping_ = true;
  }
  chatterStop_.notify_all();
  if (chatter_.joinable()) chatter_.join();
  ScriptedRoomServer::stop();
}

// A set reply decides every following login ahead of the room's own checks, even for an unknown
// room or a wrong password. An empty optional brings the checks back.
void ChatServer::setLoginReply(std::optional<LoginReply> reply) {
  platform::MutexLock lock(mutex_);
  loginReply_ = std::move(reply);
}

// False also for a connection that is unknown or already closed.
bool ChatServer::keyedByReply(ConnectionId id) const {
  platform::MutexLock lock(mutex_);
  auto it = clients_.find(id);
  return it != clients_.end() && it->second.underReplyKey;
}

void ChatServer::onAccept(ConnectionId id) {
  platform::MutexLock lock(mutex_);
  clients_[id] = Client{};
}

// Takes the entry out first and tells the room afterwards, so the one who left is not among the
// receivers. A connection that never logged in goes without a notice.
void ChatServer::onClose(ConnectionId id) {
  Client gone;
  {
    platform::MutexLock lock(mutex_);
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    gone = it->second;
    clients_.erase(it);
  }
  if (gone.loggedIn) {
    STRU_CL_CAS_LEAVE_USER_ID leave;
    leave.userId = gone.member.userId;
    sendToRoom(gone.roomId, pack(leave));
  }
}

// Picks the handler by message id. Handlers that read fields unpack a copy, because UnPack wants a
// writable buffer, and they drop a body that does not unpack without answering.
void ChatServer::handle(ConnectionId id, const Bytes& body) {
  const uint16_t msgId = msgIdOf(body);
  switch (msgId) {
    case STRU_CL_CAS_LOGIN_ROOM_RQ_V3::kMsgId:
      handleLogin(id, body);
      break;
    case STRU_CL_CAS_SERVER_INFO_RQ::kMsgId:
      handleInfoRequest(id, body);
      break;
    case STRU_CL_CAS_ASK_ACTION_RQ::kMsgId:
      handleAskAction(id, body);
      break;
    case STRU_CL_CAS_MESSAGE_DATA_ID::kMsgId:
      handleMessage(id, body);
      break;
    case STRU_CL_CAS_PRESENT_GOODS_RQ::kMsgId:
      handlePresentGoods(id, body);
      break;
    case STRU_CAS_CL_PACKAGE_PRESENT_RQ::kMsgId:
      handlePackagePresent(id, body);
      break;
    case STRU_CL_CAS_MANAGER_ON_USER_RQ::kMsgId:
      handleManageOnUser(id, body);
      break;
    case STRU_CL_CAS_USER_STATE_CHG_ID::kMsgId:
      handleUserState(id, body);
      break;
    default:
      break;  // keep-alive, resource switches: nothing to answer
  }
}

// Decides the reply under the lock, sends it, switches the key, records the login and then
// announces the newcomer. The order matters at each of these steps.
void ChatServer::handleLogin(ConnectionId id, const Bytes& body) {
  Bytes copy = body;
  STRU_CL_CAS_LOGIN_ROOM_RQ_V3 rq;
  if (!rq.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()))) return;

  STRU_CL_CAS_LOGIN_ROOM_RS rs;
  LoginReply reply;
  ChatRoomSetup setup;
  bool known = false;
  {
    platform::MutexLock lock(mutex_);
    auto room = rooms_.find(rq.roomId);
    if (room != rooms_.end()) {
      setup = room->second;
      known = true;
    }
    // The first case that fits decides, so a guest with a wrong password in a room closed to
    // guests hears about the password. Passwords are compared as GB18030 bytes, the form the
    // request carries. The admitting branch leaves the result at its default.
    if (loginReply_) {
      reply = *loginReply_;
    } else if (!known) {
      reply.result = 0;
      reply.reason = "房间不存在";
    } else if (!setup.password.empty() && textOf(rq.roomPwd) != gb(setup.password)) {
      reply.result = 0;
      reply.reason = kWrongPassword;
    } else if (!setup.guestsAllowed && rq.userInfo.userId >= kFirstGuestId) {
      reply.result = 0;
      reply.reason = kGuestsRefused;
    } else {
      // Counted up under the lock, so two logins handled at once get different session keys.
      reply.sessionKey = nextSessionKey_++;
      reply.newKey = randomKey();
    }
  }
  rs.result = reply.result;
  setText(rs.reason, reply.reason);
  rs.sessionKey = reply.sessionKey;
  // Limits the copy below to the room the record has for a key.
  rs.keyLen = static_cast<uint16_t>(std::min<size_t>(reply.newKey.size(), STRU_CL_CAS_LOGIN_ROOM_RS::kMaxKey));
  std::memcpy(rs.newKey, reply.newKey.data(), rs.keyLen);
  rs.roomProperty = setup.roomProperty;
  rs.roomStatus = setup.roomStatus;
  StruRecord::SetText(rs.mediaAddr, setup.mediaAddr.substr(0, 15));
  rs.mediaPort = setup.mediaPort;
  // Goes out before setKey: the client learns the new key from this reply and could not read it if
  // it were already under that key.
  frames().send(id, pack(rs));
  if (rs.result != STRU_CL_CAS_LOGIN_ROOM_RS::kAdmitted) return;

  const size_t keyLen = reply.newKey.size();
  // A key of any other length, an empty one included, leaves the connection on the key it had. A
  // scripted reply can use this to admit a client without a key change.
  const bool keyed = keyLen == 16 || keyLen == 24 || keyLen == 32;
  if (keyed) frames().setKey(id, Bytes(reply.newKey.begin(), reply.newKey.end()));
  ChatRoomMember member;
  member.userId = rq.userInfo.userId;
  // Names are kept in UTF-8 here and converted again when a record is filled. A name that is not
  // valid GB18030 becomes empty.
  member.name = GB18030ToUTF8(textOf(rq.userInfo.name)).value_or(std::string());
  member.userState = 0x1BC26D7B;
  // Puts 16 at bit 25 and up, which sets bit 29: 536870912.
  member.extWord = static_cast<int64_t>(16) << 25;
  {
    platform::MutexLock lock(mutex_);
    // Looked up again because the connection may have closed while the reply was sent. Its entry
    // is then gone, and nobody is told of an entry that would have no leave after it.
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    it->second.roomId = rq.roomId;
    it->second.loggedIn = true;
    it->second.underReplyKey = keyed;
    it->second.sessionKey = reply.sessionKey;
    it->second.flowers = setup.flowerNumber;
    it->second.member = member;
  }
  STRU_CL_CAS_ENTRY_NEWUSER_ID entry;
  const STRU_CHAT_USER_INFO_V5 record = userRecordOf(member);
  // The entry notice carries the smaller user record, so the base part is copied and the extended
  // word travels in a field of its own.
  static_cast<STRU_CHAT_USER_INFO&>(entry.userInfo) = record;
  entry.extWord = record.extWord;
  // The newcomer is left out; it finds itself in the member list instead.
  sendToRoom(rq.roomId, pack(entry), id);
}

// Answers the asking connection alone, from a copy of the room. The copy keeps one answer
// consistent while the chatter moves members in and out.
void ChatServer::handleInfoRequest(ConnectionId id, const Bytes& body) {
  Bytes copy = body;
  STRU_CL_CAS_SERVER_INFO_RQ rq;
  if (!rq.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()))) return;
  ChatRoomSetup setup;
  {
    platform::MutexLock lock(mutex_);
    auto client = clients_.find(id);
    if (client == clients_.end() || !client->second.loggedIn) return;
    setup = rooms_.at(client->second.roomId);
  }
  switch (rq.infoType) {
    case STRU_CL_CAS_SERVER_INFO_RQ::kMediaConfig: {
      STRU_CL_CAS_MEDIA_CONFIG_ID mc;
      mc.audio = setup.audio;
      // Videos beyond what the record holds are left out, and the loop below relies on this bound
      // for both arrays.
      mc.videoCount =
          static_cast<uint8_t>(std::min<size_t>(setup.videos.size(), STRU_CL_CAS_MEDIA_CONFIG_ID::kMaxVideos));
      for (int i = 0; i < mc.videoCount; ++i) mc.videos[i] = setup.videos[static_cast<size_t>(i)];
      frames().send(id, pack(mc));
      break;
    }
    case STRU_CL_CAS_SERVER_INFO_RQ::kRoomProperty: {
      STRU_CL_CAS_ROOM_PROPERTY_ID props;
      // The status is always the first property; the notice follows when the room has one, so
      // count ends at 1 or 2.
      auto& status = props.properties[props.count++];
      status.propertyType = STRU_CL_CAS_ROOM_PROPERTY::kRoomStatus;
      status.valueLen = 4;
      std::memcpy(status.value, &setup.roomStatus, 4);
      if (!setup.notice.empty()) {
        auto& notice = props.properties[props.count++];
        const std::string text = gb(setup.notice);
        notice.propertyType = STRU_CL_CAS_ROOM_PROPERTY::kRoomNotice;
        // The limit counts GB18030 bytes, not characters: a common Chinese character takes two.
        notice.valueLen = static_cast<int16_t>(std::min<size_t>(text.size(), STRU_CL_CAS_ROOM_PROPERTY::kMaxValue));
        std::memcpy(notice.value, text.data(), static_cast<size_t>(notice.valueLen));
      }
      frames().send(id, pack(props));
      break;
    }
    case STRU_CL_CAS_SERVER_INFO_RQ::kUserList: {
      sendMemberList(id, setup);
      break;
    }
    case STRU_CL_CAS_SERVER_INFO_RQ::kMediaServers: {
      STRU_CL_CAS_SERVER_ADDR_ID list;
      for (const auto& s : setup.mediaServers) {
        if (list.count >= STRU_CL_CAS_SERVER_ADDR_ID::kMaxServers) break;
        auto& out = list.servers[list.count++];
        out.serverType = s.type;
        out.serverId = s.id;
        out.ispClass = s.ispClass;
        StruRecord::SetText(out.address, s.address.substr(0, 15));
        out.port = s.port;
      }
      frames().send(id, pack(list));
      break;
    }
    default:
      break;
  }
}

// Sends the members in parts, then the microphones, then the waiting list. Members are the room's
// scripted ones followed by the clients logged in to it, the asker included. The microphone and
// waiting messages go out even when empty.
void ChatServer::sendMemberList(ConnectionId id, const ChatRoomSetup& room) {
  std::vector<ChatRoomMember> everyone = room.members;
  {
    platform::MutexLock lock(mutex_);
    for (const auto& [cid, c] : clients_) {
      if (c.loggedIn && c.roomId == room.roomId) everyone.push_back(c.member);
    }
  }
  // Five members a message, as the member list arrives in parts.
  for (size_t i = 0; i < everyone.size(); i += 5) {
    STRU_CL_CAS_USER_INFO_LIST_ID_V5 part;
    // Twelve members go out as parts of 5, 5 and 2; the smaller of the two bounds ends the last
    // part.
    for (size_t j = i; j < std::min(everyone.size(), i + 5); ++j) part.users.push_back(userRecordOf(everyone[j]));
    part.count = static_cast<uint16_t>(part.users.size());
    frames().send(id, pack(part));
  }
  STRU_CL_CAS_MIC_STATE_ID mics;
  for (const auto& m : room.mics) {
    if (mics.count >= STRU_CL_CAS_MIC_STATE_ID::kMaxStates) break;
    auto& s = mics.states[mics.count++];
    s.micIndex = m.index;
    s.speakerUserId = m.speakerUserId;
    s.audioChannelId = m.audioChannelId;
    s.videoChannelId = m.videoChannelId;
  }
  frames().send(id, pack(mics));
  STRU_CL_CAS_MIC_ORDER_ID order;
  // Keeps the order of the setup, so a user's place in the record is the place in the queue.
  for (int64_t uid : room.waitingUserIds) {
    if (order.count >= STRU_CL_CAS_MIC_ORDER_ID::kMaxUsers) break;
    order.userIds[order.count++] = uid;
  }
  frames().send(id, pack(order));
}

void ChatServer::handleAskAction(ConnectionId id, const Bytes& body) {
  Bytes copy = body;
  STRU_CL_CAS_ASK_ACTION_RQ rq;
  if (!rq.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()))) return;
  Client client;
  // The name falls back to the digits of the id, 1001 becoming "1001", unless a scripted member of
  // the room has that id.
  ChatRoomMember target{rq.targetUserId, std::to_string(rq.targetUserId)};
  {
    platform::MutexLock lock(mutex_);
    auto it = clients_.find(id);
    if (it == clients_.end() || !it->second.loggedIn) return;
    // Lowered before the entry is copied, so the copy below and a later question for the number
    // agree.
    if (rq.actionType == STRU_CL_CAS_ASK_ACTION_RQ::kPresentFlowers && it->second.flowers > 0) --it->second.flowers;
    client = it->second;
    for (const auto& m : rooms_.at(client.roomId).members) {
      if (m.userId == rq.targetUserId) target = m;
    }
  }
  // The number of flowers is answered to the asker alone, while presented flowers are shown to the
  // whole room, the giver included. Other actions get no answer.
  if (rq.actionType == STRU_CL_CAS_ASK_ACTION_RQ::kAskFlowerNumber) {
    STRU_CL_CAS_ASK_ACTION_RS rs;
    rs.srcUserId = client.member.userId;
    rs.actionType = STRU_CL_CAS_ASK_ACTION_RS::kFlowerNumber;
    rs.value = client.flowers;
    frames().send(id, pack(rs));
  } else if (rq.actionType == STRU_CL_CAS_ASK_ACTION_RQ::kPresentFlowers) {
    STRU_CL_CAS_ASK_ACTION_RQ_V2 flowers;
    // The request is the base part of the notice, so its fields pass through unchanged and just
    // the two user records are added.
    static_cast<STRU_CL_CAS_ASK_ACTION_RQ&>(flowers) = rq;
    flowers.srcUserInfo = userRecordOf(client.member);
    flowers.targetUserInfo = userRecordOf(target);
    sendToRoom(client.roomId, pack(flowers));
  }
}

// Passes a chat line on with both users' records attached. The packed content is not taken apart
// here, so font and text travel in the bytes they came in.
void ChatServer::handleMessage(ConnectionId id, const Bytes& body) {
  Bytes copy = body;
  STRU_CL_CAS_MESSAGE_DATA_ID rq;
  if (!rq.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()))) return;
  Client client;
  ChatRoomMember target{rq.dstUserId, std::to_string(rq.dstUserId)};
  std::vector<ConnectionId> targetConnections;
  {
    platform::MutexLock lock(mutex_);
    auto it = clients_.find(id);
    if (it == clients_.end() || !it->second.loggedIn) return;
    client = it->second;
    for (const auto& m : rooms_.at(client.roomId).members) {
      if (m.userId == rq.dstUserId) target = m;
    }
    for (const auto& [cid, c] : clients_) {
      if (c.loggedIn && c.member.userId == rq.dstUserId) {
        // A logged-in client takes precedence over a scripted member with the same id. One user
        // may be connected more than once, so every such connection is collected.
        target = c.member;
        targetConnections.push_back(cid);
      }
    }
  }
  STRU_CL_CAS_MESSAGE_DATA_ID_V2 line;
  static_cast<STRU_CL_CAS_MESSAGE_DATA_ID&>(line) = rq;
  line.srcUserInfo = userRecordOf(client.member);
  line.dstUserInfo = userRecordOf(target);
  const Bytes out = pack(line);
  if (rq.isPrivate) {
    // The sender gets a private line back as well, since the room broadcast that would show it is
    // not used. The check in the loop keeps someone writing to himself from getting it twice.
    frames().send(id, out);
    for (ConnectionId cid : targetConnections) {
      if (cid != id) frames().send(cid, out);
    }
  } else {
    sendToRoom(client.roomId, out);
  }
}

void ChatServer::handlePresentGoods(ConnectionId id, const Bytes& body) {
  Bytes copy = body;
  STRU_CL_CAS_PRESENT_GOODS_RQ rq;
  if (!rq.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()))) return;
  Client client;
  ChatRoomMember target{rq.targetUserId, std::to_string(rq.targetUserId)};
  {
    platform::MutexLock lock(mutex_);
    auto it = clients_.find(id);
    if (it == clients_.end() || !it->second.loggedIn) return;
    client = it->second;
    for (const auto& m : rooms_.at(client.roomId).members) {
      if (m.userId == rq.targetUserId) target = m;
    }
  }
  GiftCashier cashier;
  {
    platform::MutexLock lock(mutex_);
    // Copied under the lock and called without it: the cashier may take its time, or call back
    // into this server, without holding up other connections or locking mutex_ twice.
    cashier = cashier_;
  }
  // Without a cashier every gift counts as paid. The last argument tells the cashier the source:
  // false here, true for a gift from the package.
  const bool paid = !cashier || cashier(client.member.userId, rq.giftId, rq.baseGiftId, rq.number, false);
  STRU_CL_CAS_PRESENT_GOODS_RS rs;
  rs.roomId = rq.roomId;
  rs.userId = rq.userId;
  rs.sessionKey = rq.sessionKey;
  rs.targetUserId = rq.targetUserId;
  rs.giftId = rq.giftId;
  rs.baseGiftId = rq.baseGiftId;
  rs.number = rq.number;
  rs.result = paid ? 1 : 0;
  setText(rs.message, paid ? "赠送成功" : "账号余额不足");
  frames().send(id, pack(rs));
  // The giver has the refusal by now; the room does not hear of a gift that was not paid for.
  if (!paid) return;

  STRU_CL_CAS_PRESENT_GOODS_ID_V4 notice;
  // The giver shown to the room is the user this connection logged in as, not the id written in
  // the request.
  notice.srcUserId = client.member.userId;
  setText(notice.srcName, client.member.name);
  notice.srcAttributeWord = client.member.attributeWord;
  notice.dstUserId = target.userId;
  setText(notice.dstName, target.name);
  notice.dstAttributeWord = target.attributeWord;
  notice.giftId = rq.giftId;
  notice.baseGiftId = rq.baseGiftId;
  notice.number = rq.number;
  sendToRoom(client.roomId, pack(notice));
}

// Unlike a bought gift, this one is not shown to the room: the result goes to the giver and, if it
// succeeded, the same bytes go to the receiver's connections.
void ChatServer::handlePackagePresent(ConnectionId id, const Bytes& body) {
  Bytes copy = body;
  STRU_CAS_CL_PACKAGE_PRESENT_RQ rq;
  if (!rq.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()))) return;
  GiftCashier cashier;
  {
    platform::MutexLock lock(mutex_);
    cashier = cashier_;
  }
  const bool taken = !cashier || cashier(rq.userId, rq.giftId, rq.baseGiftId, rq.number, true);
  STRU_SVR_ACS_PACKAGE_PRESENT_RS rs;
  rs.srcUserId = rq.userId;
  rs.dstUserId = rq.targetUserId;
  rs.giftId = rq.giftId;
  rs.baseGiftId = rq.baseGiftId;
  rs.number = rq.number;
  rs.result = taken ? STRU_SVR_ACS_PACKAGE_PRESENT_RS::kSucceeded : uint8_t{0};
  const Bytes out = pack(rs);
  frames().send(id, out);
  if (!taken) return;
  std::vector<ConnectionId> receivers;
  {
    platform::MutexLock lock(mutex_);
    for (const auto& [cid, c] : clients_) {
      // Leaving out the asking connection keeps someone giving to himself from getting the result
      // twice.
      if (cid != id && c.loggedIn && c.member.userId == rq.targetUserId) receivers.push_back(cid);
    }
  }
  for (ConnectionId cid : receivers) frames().send(cid, out);
}

// Applies to gifts handled from now on; one already being handled keeps the cashier it copied. An
// empty cashier lets every gift through.
void ChatServer::setGiftCashier(GiftCashier cashier) {
  platform::MutexLock lock(mutex_);
  cashier_ = std::move(cashier);
}

void ChatServer::handleManageOnUser(ConnectionId id, const Bytes& body) {
  Bytes copy = body;
  STRU_CL_CAS_MANAGER_ON_USER_RQ rq;
  if (!rq.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()))) return;
  Client manager;
  std::vector<ConnectionId> targets;
  {
    platform::MutexLock lock(mutex_);
    auto it = clients_.find(id);
    if (it == clients_.end() || !it->second.loggedIn) return;
    manager = it->second;
    for (const auto& [cid, c] : clients_) {
      if (c.loggedIn && c.member.userId == rq.targetUserId) targets.push_back(cid);
    }
  }
  STRU_CL_CAS_MANAGER_ON_USER_ID_V2 notice;
  notice.managerUserId = manager.member.userId;
  notice.targetUserId = rq.targetUserId;
  notice.manageType = rq.manageType;
  notice.parameter = rq.parameter;
  // The reason is copied in the encoding it arrived in, with no conversion.
  StruRecord::SetText(notice.content, StruRecord::TextOf(rq.reason));
  notice.managerUserInfo = userRecordOf(manager.member);
  notice.targetUserInfo.userId = rq.targetUserId;
  // Sent before the connections are closed, so a user who is kicked out can still be told why.
  sendToRoom(manager.roomId, pack(notice));
  if (rq.manageType == STRU_CL_CAS_MANAGER_ON_USER_RQ::kKickOut) {
    for (ConnectionId cid : targets) frames().close(cid);
  }
}

// Forwards the change to the others in the room exactly as received, without unpacking it. The
// sender is left out, as it made the change itself.
void ChatServer::handleUserState(ConnectionId id, const Bytes& body) {
  int roomId = 0;
  {
    platform::MutexLock lock(mutex_);
    auto it = clients_.find(id);
    if (it == clients_.end() || !it->second.loggedIn) return;
    roomId = it->second.roomId;
  }
  sendToRoom(roomId, body, id);
}

// Reaches the logged-in clients of one room, apart from the excepted connection. It takes mutex_,
// so a caller must have released that lock.
void ChatServer::sendToRoom(int roomId, const Bytes& body, ConnectionId except) {
  std::vector<ConnectionId> ids;
  {
    platform::MutexLock lock(mutex_);
    for (const auto& [cid, c] : clients_) {
      if (c.loggedIn && c.roomId == roomId && cid != except) ids.push_back(cid);
    }
  }
  for (ConnectionId cid : ids) frames().send(cid, body);
}

void ChatServer::startChatter(std::chrono::milliseconds interval) {
  platform::MutexLock lock(chatterMutex_);
  // One chatter thread at most: a second start is ignored, and so is one after stop.
  if (chatter_.joinable() || stopping_) return;
  chatter_ = std::thread([this, interval] {
    pthread_setname_np(pthread_self(), "peer-chatter");
    for (unsigned n = 0;; ++n) {
      {
        platform::MutexLock wait(chatterMutex_);
        // Wakes at once when stop sets the flag instead of sitting out the interval. The first
        // tick comes one interval after the start, not immediately.
        if (wait.waitFor(chatterStop_, interval, [this]() REQUIRES(chatterMutex_) { return stopping_; })) return;
      }
      chatterTick(n);  // unlocked: it sends
      crowdTick(n);
    }
  });
}

// Sends count messages to each occupied room from the calling thread and returns when all are
// handed over. Rooms without a client or without scripted members are passed over.
void ChatServer::flood(Flood kind, size_t count) {
  struct Flooded {
    int roomId;
    ChatRoomMember from;
    ChatRoomMember to;
  };
  std::vector<Flooded> rooms;
  size_t first = 0;
  {
    platform::MutexLock lock(mutex_);
    for (const auto& [roomId, room] : rooms_) {
      const int id = roomId;
      const bool occupied = std::any_of(clients_.begin(), clients_.end(),
                                        [&](const auto& c) { return c.second.loggedIn && c.second.roomId == id; });
      if (!occupied || room.members.empty()) continue;
      // The second member receives the gifts; with just one member, giver and receiver are the
      // same. Copies are taken because the chatter may remove members while the flood runs.
      rooms.push_back({roomId, room.members.front(), room.members[room.members.size() > 1 ? 1 : 0]});
    }
    // Reserves a block of numbers under the lock, so floods continue each other's count whatever
    // their kind: after a flood of 3 the next one starts at 4.
    first = floodSent_;
    floodSent_ += count;
  }
  for (size_t i = 0; i < count; ++i) {
    const size_t n = first + i + 1;
    for (const auto& [roomId, from, to] : rooms) {
      switch (kind) {
        case Flood::kChatLines: {
          auto record = lineRecord(roomId, from, "刷屏 " + std::to_string(n));
          sendToRoom(roomId, pack(record));
          break;
        }
        case Flood::kGifts: {
          auto record = giftRecord(from, to, kChatterGifts[n % std::size(kChatterGifts)]);
          sendToRoom(roomId, pack(record));
          break;
        }
        case Flood::kSystemMessages: {
          auto record = noticeRecord("公告 " + std::to_string(n));
          sendToRoom(roomId, pack(record));
          break;
        }
      }
    }
  }
}

// Of 16 ticks, 3 and 11 bring a gift, 6 and 14 flowers, 15 a notice, and the other 11 a line. The
// remainders do not overlap, so the order of the checks does not change this.
void ChatServer::chatterTick(unsigned n) {
  // The room's talk, in Chinese with faces ("[emid:200xx]"); every eighth tick a gift, every
  // eighth flowers, every sixteenth a room notice.
  static const char* const kLines[] = {
      "大家好！[emid:20000]",
      "这首歌真好听[emid:20012]",
      "主播加油！[emid:20031]",
      "晚上好～",
      "送你一朵小花[emid:20047]",
      "哈哈哈哈[emid:20003]",
      "第一次来，多多关照",
      "声音好甜[emid:20020][emid:20021]",
      "再来一首吧！",
      "刚下班，来听歌了[emid:20055]",
      "主播今天好漂亮[emid:20008]",
      "666666",
  };
  static const char* const kNotices[] = {"房间公告：文明聊天，理性消费，欢迎新朋友！",
                                         "房间公告：今晚九点有主播连麦，不见不散[emid:20016]"};
  std::vector<ChatRoomSetup> active;
  {
    platform::MutexLock lock(mutex_);
    for (const auto& entry : rooms_) {
      const int roomId = entry.first;
      const ChatRoomSetup& room = entry.second;
      const bool occupied = std::any_of(clients_.begin(), clients_.end(),
                                        [&](const auto& c) { return c.second.loggedIn && c.second.roomId == roomId; });
      // Two members are needed so that the giver and the receiver below differ.
      if (occupied && room.members.size() >= 2) active.push_back(room);
    }
  }
  constexpr unsigned kLineCount = sizeof(kLines) / sizeof(kLines[0]);
  for (const auto& room : active) {
    // The speaker moves on by one each tick and the receiver is the next in line, wrapping at the
    // end: with three members, tick 2 goes from the third to the first.
    const auto& from = room.members[n % room.members.size()];
    const auto& to = room.members[(n + 1) % room.members.size()];
    if (n % 16 == 15) {
      // The two notices take turns: tick 15 sends the first, tick 31 the second.
      auto record = noticeRecord(kNotices[(n / 16) % 2]);
      sendToRoom(room.roomId, pack(record));
    } else if (n % 8 == 3) {
      // Each room goes through the list from its start: its first visitor soon sees a GIF.
      size_t sent = 0;
      {
        platform::MutexLock lock(mutex_);
        // A room not seen before starts at 0. Occupied rooms count separately, and ticks without a
        // client in the room do not use up gifts.
        sent = chatterGiftsSent_[room.roomId]++;
      }
      auto record = giftRecord(from, to, kChatterGifts[sent % std::size(kChatterGifts)]);
      sendToRoom(room.roomId, pack(record));
    } else if (n % 8 == 6) {
      STRU_CL_CAS_ASK_ACTION_RQ_V2 flowers;
      flowers.roomId = room.roomId;
      flowers.srcUserId = from.userId;
      flowers.targetUserId = to.userId;
      flowers.actionType = STRU_CL_CAS_ASK_ACTION_RQ::kPresentFlowers;
      flowers.parameter = 1;
      flowers.srcUserInfo = userRecordOf(from);
      flowers.targetUserInfo = userRecordOf(to);
      sendToRoom(room.roomId, pack(flowers));
    } else {
      auto record = lineRecord(room.roomId, from, kLines[n % kLineCount]);
      sendToRoom(room.roomId, pack(record));
    }
  }
}

// Lets scripted visitors come and go: on even ticks one leaves, on odd ticks the one away longest
// returns. The room's own member list is changed, so lists requested later agree with the notices.
// A room without clients stands still.
void ChatServer::crowdTick(unsigned n) {
  std::vector<std::pair<int, Bytes>> notices;
  {
    platform::MutexLock lock(mutex_);
    for (auto& [roomId, room] : rooms_) {
      const int id = roomId;
      const bool occupied = std::any_of(clients_.begin(), clients_.end(),
                                        [&](const auto& c) { return c.second.loggedIn && c.second.roomId == id; });
      if (!occupied) continue;
      auto& away = awayVisitors_[roomId];
      if (n % 2 == 0) {
        std::vector<size_t> visitors;
        for (size_t i = 0; i < room.members.size(); ++i) {
          const auto& going = room.comingAndGoing;
          if (std::find(going.begin(), going.end(), room.members[i].userId) != going.end()) visitors.push_back(i);
        }
        // With every visitor away, or none named for the room, there is nobody to send out.
        if (visitors.empty()) continue;
        // Picks by half the tick number: with three visitors present, tick 4 takes index 2.
        const size_t leaving = visitors[(n / 2) % visitors.size()];
        // Saved before the erase below destroys the original; the leave notice then reads the id
        // from the saved copy.
        away.push_back(room.members[leaving]);
        room.members.erase(room.members.begin() + static_cast<std::ptrdiff_t>(leaving));
        STRU_CL_CAS_LEAVE_USER_ID leave;
        leave.userId = away.back().userId;
        notices.emplace_back(roomId, pack(leave));
      } else if (!away.empty()) {
        // Copied back before it is erased from the waiting ones. The visitor returns at the end of
        // the list, so positions shift from one round to the next.
        room.members.push_back(away.front());
        away.erase(away.begin());
        STRU_CL_CAS_ENTRY_NEWUSER_ID entry;
        const STRU_CHAT_USER_INFO_V5 record = userRecordOf(room.members.back());
        static_cast<STRU_CHAT_USER_INFO&>(entry.userInfo) = record;
        entry.extWord = record.extWord;
        notices.emplace_back(roomId, pack(entry));
      }
    }
  }
  // Sent after the lock is released, in the order the changes were made.
  for (const auto& [roomId, body] : notices) sendToRoom(roomId, body);
}

}  // namespace peers
