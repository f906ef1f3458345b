/*
 * Dispatches each message on the id in its first two bytes: a look-up is answered from rooms_, and
 * an ask raises a counter that decides whether a gift is sent. The setters and the handlers share
 * this state under mutex_, which is released before anything is sent.
 */
#include "peers/RoomQueryServer.h"

#include <arpa/inet.h>

#include <ctime>

#include "foundation/GB18030.h"
#include "peers/room/GbText.h"
#include "platform/Mutex.h"
#include "signalling/CqsPackets.h"
#include "signalling/RoomSignallingSettings.h"

namespace peers {

namespace {

// The address with its first octet in the lowest byte, as the room entry carries it.
uint32_t wireAddress(const std::string& dotted) {
  in_addr addr{};
  if (inet_pton(AF_INET, dotted.c_str(), &addr) != 1) return 0;
  return addr.s_addr;  // network order in memory: first octet first, i.e. lowest byte on little-endian
}

}  // namespace

RoomQueryServer::RoomQueryServer(std::vector<RoomEntry> rooms, std::string key)
    : ScriptedRoomServer(key.empty() ? RoomSignallingSettings::shared().cqsEncryptKey() : key) {
  // The map is filled before listen(), so no connection can meet it half built. A repeated roomId
  // keeps the last entry.
  for (auto& r : rooms) rooms_[r.roomId] = r;
  listen();
}

// The connections' handlers use this object: stop them before it goes.
RoomQueryServer::~RoomQueryServer() { stop(); }

void RoomQueryServer::setRoom(RoomEntry room) {
  platform::MutexLock lock(mutex_);
  rooms_[room.roomId] = room;
}

void RoomQueryServer::setWorldGiftEvery(unsigned n) {
  platform::MutexLock lock(mutex_);
  worldGiftEvery_ = n;
}

void RoomQueryServer::handle(ConnectionId id, const Bytes& body) {
  // UnPack takes a non-const pointer, and body is const.
  Bytes copy = body;
  // Low byte first: A5 0F is 4005. A body under two bytes gets id 0 and no answer.
  const uint16_t msgId = body.size() < 2 ? 0 : static_cast<uint16_t>(body[0] | (body[1] << 8));
  if (msgId == STRU_CL_CQS_ROOMSERCH_RQ::kMsgId) {
    STRU_CL_CQS_ROOMSERCH_RQ rq;
    if (!rq.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size()))) return;
    const int roomId = std::atoi(rq.roomIdText);
    STRU_CL_CQS_ROOM_LIST_ID_V3 answer;
    {
      platform::MutexLock lock(mutex_);
      auto it = rooms_.find(roomId);
      // An unknown room adds no entry, but the answer is still sent.
      if (it != rooms_.end()) {
        auto& entry = answer.rooms[answer.roomCount++].room;
        entry.roomId = roomId;
        entry.casAddr = wireAddress(it->second.chatAddr);
        entry.casPort = it->second.chatPort;
      }
    }
    send(id, pack(answer));
  } else if (msgId == STRU_CL_CQS_INFO_ASK_RQ::kMsgId) {
    bool giveGift = false;
    unsigned n = 0;
    {
      platform::MutexLock lock(mutex_);
      // Counted across all connections, even while gifts are off. With worldGiftEvery_ at 3, asks
      // 3 and 6 bring gifts numbered 102 and 105.
      n = ++asks_;
      giveGift = worldGiftEvery_ != 0 && n % worldGiftEvery_ == 0;
    }
    if (!giveGift) return;
    STRU_CL_CQS_PRESENT_GOODS_ID gift;
    gift.srcUserId = 880001;
    setText(gift.srcName, "小夜曲");
    gift.dstUserId = 880002;
    setText(gift.dstName, "阿杰");
    gift.giftId = 301;
    gift.baseGiftId = 301;
    gift.number = 99 + static_cast<int>(n);
    gift.presentTime = static_cast<int64_t>(std::time(nullptr));
    send(id, pack(gift));
  }
}

}  // namespace peers
