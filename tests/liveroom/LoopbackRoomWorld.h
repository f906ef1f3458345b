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
// loop. Servers only: they touch none of the client's settings, so they can run in a process of
// their own.
class LoopbackRoomServers {
 public:
  static constexpr int kRoomA = 12345;
  static constexpr int kRoomB = 23456;

  // `jitterDelayMs`: the playout delay the media server's login reply carries.
  explicit LoopbackRoomServers(int32_t jitterDelayMs);
  ~LoopbackRoomServers();
  LoopbackRoomServers(const LoopbackRoomServers&) = delete;
  LoopbackRoomServers& operator=(const LoopbackRoomServers&) = delete;

  [[nodiscard]] bool ready() const { return media_ && chat_ && media_->port() != 0 && chat_->port() != 0; }
  [[nodiscard]] uint16_t chatPort() const { return chat_ ? chat_->port() : 0; }
  peers::LoopbackMediaServer& media() { return *media_; }
  peers::ChatServer& chat() { return *chat_; }

 private:
  std::unique_ptr<peers::LoopbackMediaServer> media_;
  std::unique_ptr<peers::ChatServer> chat_;
};

// The client's side of such a world, for as long as it lives: the engine binds ephemeral ports
// and plays to a paced audio device without sound card. Everything is restored when it goes.
class LoopbackClientMedia {
 public:
  LoopbackClientMedia();
  ~LoopbackClientMedia();
  LoopbackClientMedia(const LoopbackClientMedia&) = delete;
  LoopbackClientMedia& operator=(const LoopbackClientMedia&) = delete;

 private:
  const CMediaSettings savedSettings_ = CMediaSettings::Get();
};

// A room's record as the room-query server answers it: id and chat server (on 127.0.0.1).
std::shared_ptr<QVRoomItem> loopbackRoom(int roomId, uint16_t chatPort);

// The servers and the client's side in one process.
class LoopbackRoomWorld {
 public:
  static constexpr int kRoomA = LoopbackRoomServers::kRoomA;
  static constexpr int kRoomB = LoopbackRoomServers::kRoomB;

  explicit LoopbackRoomWorld(int32_t jitterDelayMs) : servers_(jitterDelayMs) {}

  [[nodiscard]] bool ready() const { return servers_.ready(); }
  [[nodiscard]] std::shared_ptr<QVRoomItem> room(int roomId) const { return loopbackRoom(roomId, servers_.chatPort()); }
  peers::LoopbackMediaServer& media() { return servers_.media(); }
  peers::ChatServer& chat() { return servers_.chat(); }

 private:
  LoopbackClientMedia client_;
  LoopbackRoomServers servers_;
};

// The number of threads and of open sockets of this process, from /proc.
int threadCount();
// The names of this process's threads, for a failure's message.
std::string threadNames();
int socketCount();

}  // namespace livetest
