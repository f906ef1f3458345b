#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dataservice/QVRoomItem.h"
#include "media/CMediaSettings.h"
#include "peers/ChatServer.h"
#include "peers/media/LoopbackMediaServer.h"

namespace livetest {

// Two rooms on the loopback chat server whose three microphones are the three speakers of a
// loopback media server streaming the committed clips (320x240 H.264, 24 kHz mono AAC) in a
// loop. The engine's audio output is a paced device without sound card; the engine binds
// ephemeral ports. Everything is restored when the world goes.
class LoopbackRoomWorld {
 public:
  static constexpr int kRoomA = 12345;
  static constexpr int kRoomB = 23456;

  // `jitterDelayMs`: the playout delay the media server's login reply carries.
  explicit LoopbackRoomWorld(int32_t jitterDelayMs);
  ~LoopbackRoomWorld();
  LoopbackRoomWorld(const LoopbackRoomWorld&) = delete;
  LoopbackRoomWorld& operator=(const LoopbackRoomWorld&) = delete;

  [[nodiscard]] bool ready() const { return media_ && chat_ && media_->port() != 0 && chat_->port() != 0; }
  // The room's record as the room-query server answers it: id and chat server.
  [[nodiscard]] std::shared_ptr<QVRoomItem> room(int roomId) const;
  peers::LoopbackMediaServer& media() { return *media_; }
  peers::ChatServer& chat() { return *chat_; }
  [[nodiscard]] int32_t jitterDelayMs() const { return jitterDelayMs_; }

 private:
  const CMediaSettings savedSettings_ = CMediaSettings::Get();
  const int32_t jitterDelayMs_;
  std::unique_ptr<peers::LoopbackMediaServer> media_;
  std::unique_ptr<peers::ChatServer> chat_;
};

// The number of threads and of open sockets of this process, from /proc.
int threadCount();
// The names of this process's threads, for a failure's message.
std::string threadNames();
int socketCount();

}  // namespace livetest
