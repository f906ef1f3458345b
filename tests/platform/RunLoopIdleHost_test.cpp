#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/TestMainLoop.h"

using platform::RunLoop;

namespace {

// A host loop of its own: waits on a condition until woken or until the time asked for, and
// notes every wait.
struct FakeHost {
  std::mutex m;
  std::condition_variable cv;
  bool woken = false;
  bool waiting = false;
  int waits = 0;
  int wakes = 0;
  std::vector<std::chrono::steady_clock::time_point> untils;

  std::shared_ptr<const RunLoop::IdleHost> make() {
    auto host = std::make_shared<RunLoop::IdleHost>();
    host->wait = [this](std::chrono::steady_clock::time_point until) {
      std::unique_lock lk(m);
      ++waits;
      untils.push_back(until);
      waiting = true;
      cv.notify_all();
      cv.wait_until(lk, until, [&] { return woken; });
      woken = false;
      waiting = false;
    };
    host->wake = [this] {
      std::lock_guard lk(m);
      ++wakes;
      woken = true;
      cv.notify_all();
    };
    return host;
  }
};

}  // namespace

TEST(RunLoopIdleHost, APostFromAnotherThreadWakesTheHostWaitingInTheLoopsPlace) {
  platform::TestMainLoop loop(platform::ClockMode::Real);
  FakeHost host;
  RunLoop::main().setIdleHost(host.make());
  bool ran = false;
  std::thread worker([&] {
    {
      std::unique_lock lk(host.m);
      host.cv.wait(lk, [&] { return host.waiting; });
    }
    RunLoop::main().postAsync([&] {
      ran = true;
      RunLoop::main().stop();
    });
  });
  RunLoop::main().run();  // the host's first wait is an hour long unless woken
  worker.join();
  RunLoop::main().setIdleHost(nullptr);
  EXPECT_TRUE(ran);
  EXPECT_GE(host.wakes, 1);
  EXPECT_LE(host.waits, 3);
}

TEST(RunLoopIdleHost, TheHostWaitsUntilTheNextTimerAndNoLonger) {
  platform::TestMainLoop loop(platform::ClockMode::Real);
  FakeHost host;
  RunLoop::main().setIdleHost(host.make());
  const auto start = std::chrono::steady_clock::now();
  const auto delay = std::chrono::milliseconds(30);
  bool fired = false;
  RunLoop::main().performAfterDelay(&host, "fire", delay, [&] {
    fired = true;
    RunLoop::main().stop();
  });
  RunLoop::main().run();
  RunLoop::main().setIdleHost(nullptr);
  EXPECT_TRUE(fired);
  ASSERT_FALSE(host.untils.empty());
  // The first wait was asked to end at the timer's due time (not the idle hour), and the loop
  // did not poll in between.
  EXPECT_GE(host.untils.front(), start + delay);
  EXPECT_LT(host.untils.front(), start + delay + std::chrono::seconds(30));
  EXPECT_LE(host.waits, 5);
}
