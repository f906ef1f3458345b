// The loopback service as a process: starts every peer on 127.0.0.1, prints
// "<name> <port>" per peer, and stops by itself after --lifetime seconds.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "peers/HttpServicePeer.h"
#include "peers/PeerHost.h"
#include "peers/media/LoopbackMediaStarter.h"
#include "peers/room/RoomPeers.h"

namespace {
peers::PeerHost* g_host = nullptr;
void onSignal(int) {
  if (g_host) g_host->stop();
}
}  // namespace

int main(int argc, char** argv) {
  long lifetime = 600;
  const char* mediaClips = "tests/data/media";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lifetime") == 0 && i + 1 < argc) lifetime = std::strtol(argv[++i], nullptr, 10);
    if (std::strcmp(argv[i], "--media-clips") == 0 && i + 1 < argc) mediaClips = argv[++i];
  }
  peers::PeerHost host;
  g_host = &host;
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // The media server first: the rooms' microphones are announced on its port, so a client
  // that enters a room plays the clips.
  auto media = peers::StartLoopbackMediaServer(mediaClips, std::chrono::seconds(lifetime));
  std::optional<uint16_t> mediaPort;
  if (media) mediaPort = media->port();
  peers::addRoomPeers(host, mediaPort);
  {
    // The HTTP service lists the room-query server that addRoomPeers started.
    std::vector<peers::HttpServicePeer::Server> servers;
    for (const auto& peer : host.peers()) {
      if (peer->name() == "room-query-server") servers.push_back({"127.0.0.1", peer->port(), 0, "cqs-1"});
    }
    auto http = std::make_unique<peers::HttpServicePeer>();
    http->installDemoService(servers);
    host.add(std::move(http));
  }
  if (media) host.add(std::move(media));
  for (const auto& peer : host.peers()) std::printf("%s %u\n", peer->name().c_str(), peer->port());
  std::fflush(stdout);
  host.runFor(std::chrono::seconds(lifetime));
  g_host = nullptr;
  return 0;
}
