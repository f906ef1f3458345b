// Room switches through the live manager on the real subsystems against the loopback chat and
// media servers: each switch enters a room, waits until its three microphones show pictures and
// leaves it. Reports the resident memory growth after the first ten switches, the threads left
// over the count after the first room was left, and the time from setting the room to its first
// picture beside the jitter delay the media server gives. The servers run in a child process, so
// the memory and threads counted are the client's alone.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dataservice/NetConfiguration.h"
#include "dataservice/UserManager.h"
#include "liveroom/DefaultLiveRoomServices.h"
#include "liveroom/QVLiveManager.h"
#include "platform/AppFolders.h"
#include "platform/FakeReachability.h"
#include "platform/HeapArenas.h"
#include "platform/TestMainLoop.h"
#include "support/TestSupport.h"
#include "tests/liveroom/LoopbackRoomWorld.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The jitter delay of the loopback media server's login reply. The engine takes a reply's delay
// only above 1000 ms (2200 ms otherwise), so the configured delay is the one it plays with.
constexpr int32_t kJitterDelayMs = 1200;

// CI's one pass sets KUV_BENCH_SHORT: two switches instead of a hundred.
bool ShortMode() {
  const char* value = std::getenv("KUV_BENCH_SHORT");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

// The allocator's view (all arenas): bytes handed out and live, and freed bytes it keeps.
struct HeapBytes {
  double inUseMb = 0;
  double freeHeldMb = 0;
};
HeapBytes Heap() {
  const struct mallinfo2 info = mallinfo2();
  constexpr double kMb = 1024.0 * 1024.0;
  return {static_cast<double>(info.uordblks + info.hblkhd) / kMb, static_cast<double>(info.fordblks) / kMb};
}

double Mean(const std::vector<double>& values) {
  double sum = 0;
  for (double v : values) sum += v;
  return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

// The loopback servers in a process of their own. In this one, their resend histories and
// sockets would allocate in the client's heap all the time, between each room's short-lived
// blocks, and the resident size would be theirs as much as the client's. Forked while this
// process has no other thread.
class ServersProcess {
 public:
  explicit ServersProcess(int32_t jitterDelayMs) {
    int ports[2];
    int stop[2];
    if (pipe2(ports, O_CLOEXEC) != 0) return;
    if (pipe2(stop, O_CLOEXEC) != 0) {
      close(ports[0]);
      close(ports[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(ports[0]);
      close(stop[1]);
      {
        livetest::LoopbackRoomServers servers(jitterDelayMs);
        const uint16_t port = servers.ready() ? servers.chatPort() : 0;
        const bool told = write(ports[1], &port, sizeof port) == static_cast<ssize_t>(sizeof port);
        close(ports[1]);
        // Until the client's end closes (or the client dies).
        for (char byte = 0; told;) {
          const ssize_t got = read(stop[0], &byte, 1);
          if (got == 0 || (got < 0 && errno != EINTR)) break;
        }
      }
      _exit(0);
    }
    close(ports[1]);
    close(stop[0]);
    stopFd_ = stop[1];
    if (pid_ > 0) {
      ssize_t got = -1;
      do {
        got = read(ports[0], &chatPort_, sizeof chatPort_);
      } while (got < 0 && errno == EINTR);
      if (got != static_cast<ssize_t>(sizeof chatPort_)) chatPort_ = 0;
    }
    close(ports[0]);
  }
  ~ServersProcess() {
    if (stopFd_ >= 0) close(stopFd_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  ServersProcess(const ServersProcess&) = delete;
  ServersProcess& operator=(const ServersProcess&) = delete;

  // 0 when the servers did not start.
  [[nodiscard]] uint16_t chatPort() const { return chatPort_; }

 private:
  pid_t pid_ = -1;
  int stopFd_ = -1;
  uint16_t chatPort_ = 0;
};

// The video area's part: answers each play request and notes the slots that show pictures.
class SwitchDelegate : public QVLiveManagerDelegate {
 public:
  [[nodiscard]] bool respondsToDidGotPlayerID() const override { return true; }
  void didGotPlayerID(int64_t playerID, bool, uint64_t micIndex, bool) override {
    if (!playAsked) playAsked = Clock::now();
    if (auto manager = player.lock()) manager->playWithPlayID(playerID, static_cast<int32_t>(micIndex));
  }
  void didFinishedInitPlayer(int32_t) override {
    if (!ready) ready = Clock::now();
  }
  void didVideoStartToRenderForPlayerID(int64_t, const VideoView&, int64_t micIndex) override {
    playing.insert(micIndex);
    if (!firstPicture) firstPicture = Clock::now();
  }
  std::weak_ptr<QVLiveManager> player;
  std::set<int64_t> playing;
  std::optional<Clock::time_point> playAsked;
  std::optional<Clock::time_point> ready;
  std::optional<Clock::time_point> firstPicture;
};

double MillisecondsBetween(Clock::time_point from, const std::optional<Clock::time_point>& to) {
  return to ? std::chrono::duration<double, std::milli>(*to - from).count() : 0.0;
}

void BM_RoomSwitches(benchmark::State& state) {
  const int switches = ShortMode() ? 2 : 100;
  for (auto _ : state) {
    if (livetest::threadCount() != 1) {
      state.SkipWithError("the servers' process must be forked before any thread starts");
      return;
    }
    ServersProcess servers(kJitterDelayMs);
    // As the client's start-up does.
    platform::limitHeapArenas();
    testsupport::TempDir sandbox;
    platform::AppFolders::setSandboxRoot(sandbox.path());
    auto& user = *UserManager::shareUserManager().userItem();
    user.userID = "10001";
    user.userName = "bench";
    user.setMeck("0");
    platform::FakeReachability reachability;
    platform::TestMainLoop loop(platform::ClockMode::Real);
    // As the client's start-up does: the network configuration (its stored settings, seeded on
    // a first start, and the reachability watch) is loaded before any room can be entered;
    // otherwise the first room's network check would load it.
    (void)NetConfiguration::sharedNetConfig();
    livetest::LoopbackClientMedia clientMedia;
    if (servers.chatPort() == 0) {
      state.SkipWithError("the loopback servers did not start");
      return;
    }
    // Counted after the first room was left: the process keeps its audio output and the GL
    // driver's threads from the first room on.
    int threadsBefore = 0;
    std::vector<double> firstPictureMs;
    std::vector<double> playAskedMs;  // until the microphone list asked to play a slot
    std::vector<double> readyMs;      // until the engine reported a slot ready
    std::vector<double> leaveMs;      // how long leaving the room took
    int incomplete = 0;
    double rssAfterTen = 0;
    HeapBytes heapAfterTen;
    double rssHalfway = 0;
    {
      auto manager = QVLiveManager::make(std::make_shared<DefaultLiveRoomServices>());
      auto delegate = std::make_shared<SwitchDelegate>();
      delegate->player = manager;
      manager->setDelegate(delegate);
      for (int i = 0; i < switches; ++i) {
        delegate->playing.clear();
        delegate->firstPicture.reset();
        delegate->playAsked.reset();
        delegate->ready.reset();
        const auto room = livetest::loopbackRoom(
            i % 2 == 0 ? livetest::LoopbackRoomServers::kRoomA : livetest::LoopbackRoomServers::kRoomB,
            servers.chatPort());
        const auto start = Clock::now();
        manager->setCurrentRoomItem(room, std::nullopt);
        manager->updateCurrentRoomItem(room, true);
        if (!loop.runUntil([&] { return delegate->playing.size() == 3; }, 30s)) ++incomplete;
        if (delegate->firstPicture) firstPictureMs.push_back(MillisecondsBetween(start, delegate->firstPicture));
        playAskedMs.push_back(MillisecondsBetween(start, delegate->playAsked));
        readyMs.push_back(MillisecondsBetween(start, delegate->ready));
        // Every room's own line (stderr: the JSON output stays whole on stdout).
        std::fprintf(stderr, "room %3d: first picture %7.1f ms, play asked %7.1f ms, slot ready %7.1f ms\n", i + 1,
                     MillisecondsBetween(start, delegate->firstPicture), playAskedMs.back(), readyMs.back());
        const auto leaving = Clock::now();
        manager->closeAllPlayers();
        leaveMs.push_back(MillisecondsBetween(leaving, Clock::now()));
        if (i == 0) threadsBefore = livetest::threadCount();
        if (i == std::min(9, switches - 1)) {
          rssAfterTen = ResidentMegabytes();
          heapAfterTen = Heap();
        }
        if (i == switches / 2) rssHalfway = ResidentMegabytes();
      }
    }
    loop.runUntil([&] { return livetest::threadCount() <= threadsBefore; }, 10s);
    const double firstRoomMs = firstPictureMs.empty() ? 0.0 : firstPictureMs.front();
    const double laterRoomsMaxMs =
        firstPictureMs.size() < 2 ? 0.0 : *std::max_element(firstPictureMs.begin() + 1, firstPictureMs.end());
    std::sort(firstPictureMs.begin(), firstPictureMs.end());
    const auto percentile = [&](double p) {
      return firstPictureMs.empty()
                 ? 0.0
                 : firstPictureMs[static_cast<size_t>(p * static_cast<double>(firstPictureMs.size() - 1))];
    };
    state.counters["switches"] = switches;
    state.counters["incomplete_switches"] = incomplete;
    const double rssEnd = ResidentMegabytes();
    const HeapBytes heapEnd = Heap();
    state.counters["rss_growth_after_10_mb"] = rssEnd - rssAfterTen;
    // Of that growth, the part of the second half of the switches (a leak grows on; a pool stops).
    state.counters["rss_growth_second_half_mb"] = rssEnd - rssHalfway;
    // What the allocator says of the same span: live bytes against freed bytes it keeps in
    // its heaps; and the growth left once it has given its free pages back.
    state.counters["heap_in_use_growth_after_10_mb"] = heapEnd.inUseMb - heapAfterTen.inUseMb;
    state.counters["heap_free_held_growth_after_10_mb"] = heapEnd.freeHeldMb - heapAfterTen.freeHeldMb;
    malloc_trim(0);
    state.counters["rss_growth_after_10_trimmed_mb"] = ResidentMegabytes() - rssAfterTen;
    state.counters["threads_over_baseline"] = livetest::threadCount() - threadsBefore;
    state.counters["jitter_delay_ms"] = kJitterDelayMs;
    state.counters["first_picture_median_ms"] = percentile(0.5);
    state.counters["first_picture_max_ms"] = percentile(1.0);
    state.counters["first_picture_first_room_ms"] = firstRoomMs;
    state.counters["first_picture_later_rooms_max_ms"] = laterRoomsMaxMs;
    state.counters["play_asked_mean_ms"] = Mean(playAskedMs);
    state.counters["slot_ready_mean_ms"] = Mean(readyMs);
    state.counters["leave_mean_ms"] = Mean(leaveMs);
  }
}

BENCHMARK(BM_RoomSwitches)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
