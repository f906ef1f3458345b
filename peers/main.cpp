// The loopback community service as a process: starts every peer on 127.0.0.1, prints
// "<name> <port>" per peer, and stops by itself after --lifetime seconds. --media-clips names the
// clip folder, --video-clip the video clip in it the microphones play (v320.h264 or v640.h264).
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "peers/PeerHost.h"
#include "peers/world/CommunityService.h"

namespace {
peers::PeerHost* g_host = nullptr;
void onSignal(int) {
  if (g_host) g_host->stop();
}
}  // namespace

int main(int argc, char** argv) {
  long lifetime = 600;
  const char* mediaClips = "tests/data/media";
  const char* videoClip = "v320.h264";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lifetime") == 0 && i + 1 < argc) lifetime = std::strtol(argv[++i], nullptr, 10);
    if (std::strcmp(argv[i], "--media-clips") == 0 && i + 1 < argc) mediaClips = argv[++i];
    if (std::strcmp(argv[i], "--video-clip") == 0 && i + 1 < argc) videoClip = argv[++i];
  }
  peers::CommunityService service({mediaClips, std::chrono::seconds(lifetime), videoClip});
  auto& host = service.host();
  g_host = &host;
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  for (const auto& peer : host.peers()) std::printf("%s %u\n", peer->name().c_str(), peer->port());
  std::fflush(stdout);
  host.runFor(std::chrono::seconds(lifetime));
  g_host = nullptr;
  return 0;
}
