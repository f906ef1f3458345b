#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/room/ScriptedRoomServer.h"
#include "platform/Mutex.h"

namespace peers {

// The loopback room-query server: answers a room look-up (4005) with the room's chat server
// (4023, no rooms for an unknown id) and every world-gift ask (4008) after the first few with
// a world gift (4010). Scriptable like every loopback room server.
class RoomQueryServer : public ScriptedRoomServer {
 public:
  struct RoomEntry {
    int roomId = 0;
    std::string chatAddr = "127.0.0.1";  // dotted IPv4
    uint16_t chatPort = 0;
  };

  // `key` empty: the configured room-query key.
  explicit RoomQueryServer(std::vector<RoomEntry> rooms, std::string key = {});
  ~RoomQueryServer() override;

  std::string name() const override { return "room-query-server"; }

  void setRoom(RoomEntry room);
  // Every `n`-th world-gift ask is answered with a world gift; 0 answers none (the default).
  void setWorldGiftEvery(unsigned n);

 private:
  void handle(ConnectionId id, const Bytes& body) override;

  mutable platform::Mutex mutex_;
  std::map<int, RoomEntry> rooms_ GUARDED_BY(mutex_);
  unsigned worldGiftEvery_ GUARDED_BY(mutex_) = 0;
  unsigned asks_ GUARDED_BY(mutex_) = 0;
};

}  // namespace peers
