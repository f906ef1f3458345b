// The client's main job against the loopback service. For now the client has only its
// platform core, so the demo starts the loopback host and reports what it holds.
#include <chrono>
#include <cstdio>

#include "peers/PeerHost.h"

int main() {
  peers::PeerHost host;
  std::printf("kuvkuv: loopback service with %zu peers; the room road is not built yet\n", host.peers().size());
  host.runFor(std::chrono::milliseconds(0));
  return 0;
}
