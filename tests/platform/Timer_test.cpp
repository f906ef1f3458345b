#include "platform/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/TestMainLoop.h"

using namespace std::chrono_literals;
using platform::Duration;
using platform::RunLoop;
using platform::TestMainLoop;
using platform::Timer;

namespace {

TEST(Timer, TenSecondRepeatingTimerFiresSevenTimesInSeventyVirtualSeconds) {
  TestMainLoop loop;
  const auto start = loop.now();
  const auto realStart = std::chrono::steady_clock::now();
  std::vector<Duration> at;
  auto timer = Timer::scheduledTimer(10s, true, [&] { at.push_back(loop.now() - start); });
  loop.advance(70s);
  EXPECT_EQ(at, (std::vector<Duration>{10s, 20s, 30s, 40s, 50s, 60s, 70s}));
  EXPECT_TRUE(timer->isValid());
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, 10s);  // nothing slept 70 s
  timer->invalidate();
  loop.advance(70s);
  EXPECT_EQ(at.size(), 7u);
  EXPECT_FALSE(timer->isValid());
}

TEST(Timer, OneShotFiresOnceAndThenIsInvalid) {
  TestMainLoop loop;
  int fired = 0;
  auto timer = Timer::scheduledTimer(5s, false, [&] { ++fired; });
  loop.advance(4999ms);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer->isValid());
  loop.advance(1ms);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer->isValid());
  loop.advance(60s);
  EXPECT_EQ(fired, 1);
}

TEST(Timer, InvalidateFromItsOwnCallbackStopsIt) {
  TestMainLoop loop;
  int fired = 0;
  std::shared_ptr<Timer> timer;
  timer = Timer::scheduledTimer(1s, true, [&] {
    if (++fired == 3) timer->invalidate();
  });
  loop.advance(10s);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(timer->isValid());
}

TEST(Timer, InvalidateReleasesTheCallbackAtOnce) {
  TestMainLoop loop;
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  auto timer = Timer::scheduledTimer(10s, true, [held] {});
  held.reset();
  EXPECT_FALSE(watch.expired());  // the scheduled timer keeps its capture
  timer->invalidate();
  EXPECT_TRUE(watch.expired());
}

TEST(Timer, KeepsFiringWhenTheHandleIsDropped) {
  TestMainLoop loop;
  int fired = 0;
  Timer::scheduledTimer(1s, true, [&] { ++fired; });
  loop.advance(3s);
  EXPECT_EQ(fired, 3);
}

TEST(Timer, FireInDueOrderThenInScheduleOrder) {
  TestMainLoop loop;
  std::string order;
  struct Case {
    char name;
    Duration delay;
  };
  const std::vector<Case> cases = {{'c', 3s}, {'a', 1s}, {'d', 3s}, {'b', 2s}, {'e', 3s}};
  std::vector<std::shared_ptr<Timer>> timers;
  for (const auto& c : cases) timers.push_back(Timer::scheduledTimer(c.delay, false, [&, c] { order += c.name; }));
  loop.advance(3s);
  EXPECT_EQ(order, "abcde");
}

TEST(Timer, InterleavedRepeatingTimersFireInTimeOrder) {
  TestMainLoop loop;
  std::string order;
  auto a = Timer::scheduledTimer(2s, true, [&] { order += 'a'; });
  auto b = Timer::scheduledTimer(3s, true, [&] { order += 'b'; });
  loop.advance(6s);  // a@2 b@3 a@4, then at 6 b before a: b was re-armed for 6 first (at 3)
  EXPECT_EQ(order, "ababa");
}

TEST(Timer, ZeroDelayOneShotRunsInALaterTurnOnly) {
  TestMainLoop loop;
  bool fired = false;
  Timer::scheduledTimer(0s, false, [&] { fired = true; });
  EXPECT_FALSE(fired);
  loop.runUntilIdle();
  EXPECT_TRUE(fired);
}

TEST(Timer, ScheduledFromAWorkerFiresOnMain) {
  TestMainLoop loop;
  bool onMain = false;
  std::shared_ptr<Timer> timer;
  std::thread([&] {
    timer = Timer::scheduledTimer(1s, false, [&] { onMain = RunLoop::main().isMainThread(); });
  }).join();
  loop.advance(1s);
  EXPECT_TRUE(onMain);
}

TEST(Timer, ResetOfTheLoopInvalidatesTimers) {
  std::shared_ptr<Timer> timer;
  {
    TestMainLoop loop;
    timer = Timer::scheduledTimer(1s, true, [] {});
    EXPECT_TRUE(timer->isValid());
  }
  EXPECT_FALSE(timer->isValid());
  TestMainLoop next;
  timer->invalidate();  // harmless on a timer the loop has dropped
}

}  // namespace
