// The client's main job against the loopback service. For now the client has only its
// platform core, so the demo starts the loopback host and reports what it holds.
#include <chrono>
#include <cstdio>

#include "peers/PeerHost.h"
#include "peers/media/LoopbackMediaStarter.h"

int main() {
  peers::PeerHost host;
  if (auto media = peers::StartLoopbackMediaServer("tests/data/media", std::chrono::minutes(10))) {
    host.add(std::move(media));
  }
  std::printf("kuvkuv: loopback service with %zu peers; the room road is not built yet\n", host.peers().size());
  host.runFor(std::chrono::milliseconds(0));
  return 0;
}
