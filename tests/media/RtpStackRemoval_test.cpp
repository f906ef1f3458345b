// Removing a speaker while the video device pulls one of its frames: the removal must wait
// until the pull is over, or the device would go on using a channel that is gone.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "ChannelConfigs.h"
#include "MediaClips.h"
#include "StackRig.h"
#include "media/IMediaProcess.h"

using namespace mediatest;

namespace {

// Holds the video device's first pull inside the media hook until the test lets it go.
struct HoldingHook : IMediaProcess {
  void OnReadMediaData(long long, unsigned char, const QVMovieFrame*, unsigned, int, unsigned*) override {
    std::unique_lock<std::mutex> lock(mutex);
    if (entered) return;
    entered = true;
    cond.notify_all();
    cond.wait(lock, [&] { return released; });
  }
  void WaitEntered() {
    std::unique_lock<std::mutex> lock(mutex);
    cond.wait(lock, [&] { return entered; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    cond.notify_all();
  }
  std::mutex mutex;
  std::condition_variable cond;
  bool entered = false;
  bool released = false;
};

// True while the thread sleeps on a lock: state S inside the futex call (the call is
// not checked where the kernel does not show it).
bool BlockedOnALock(pid_t tid) {
  const std::string task = "/proc/self/task/" + std::to_string(tid);
  std::ifstream stat(task + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'S') return false;
  std::ifstream syscallFile(task + "/syscall");
  long number = -1;
  if (!(syscallFile >> number)) return true;
  return number == SYS_futex;
}

TEST(RtpStackRemoval, RemovingASpeakerReturnsOnlyAfterThePullInProgress) {
  StackRig rig;
  ASSERT_TRUE(rig.opened);
  auto& stack = *rig.stack;
  ASSERT_EQ(stack.AddEndpoint(5), 1);
  HoldingHook hook;
  CChannelConfig config = videoConfig();
  config.mediaHook = &hook;
  ASSERT_EQ(stack.CreateRecvChannel(5, 1, 101, &config), 1);
  PacketiseOptions o;
  o.ssrc = 101;
  const auto units = splitAccessUnits(readFile("media/v320.h264"));
  for (const auto& p : packetiseVideo({units[0], units[1]}, o)) {
    stack.InsertRtpFrame(reinterpret_cast<const char*>(p.bytes.data()), static_cast<int>(p.bytes.size()));
  }
  // The video thread decodes frame 0 and stays in the hook; the clock waits for it.
  std::thread clock([&] { rig.advance(200); });
  hook.WaitEntered();

  std::atomic<pid_t> removerTid{0};
  std::atomic<bool> returned{false};
  std::thread remover([&] {
    removerTid = static_cast<pid_t>(::syscall(SYS_gettid));
    stack.RemoveEndPoint(5);
    returned = true;
  });
  // Either the removal comes back while the pull is still held (the fault), or the remover
  // sleeps on the device's lock. The deadline only ends a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!returned && std::chrono::steady_clock::now() < deadline && (removerTid == 0 || !BlockedOnALock(removerTid))) {
    std::this_thread::yield();
  }
  EXPECT_FALSE(returned) << "the speaker was removed while its channel was being pulled";
  hook.Release();
  remover.join();
  clock.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(stack.Stack().PlayDevice(1)->GetRecvChannel(101), nullptr);
  EXPECT_EQ(stack.GetRecvChannelID(5, 1), 0u);
}

}  // namespace
