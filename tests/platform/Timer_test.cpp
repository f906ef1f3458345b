/*
 * Checks timers by moving a virtual clock: a test schedules them, calls advance, and compares what
 * fired and when. The loop holds the scheduled timers, so a returned handle is needed only to
 * query, move or invalidate one. Callbacks run on the test's own thread inside advance or
 * runUntilIdle, which is why they can write to plain local variables. The TestMainLoop must exist
 * before a timer is scheduled, and its end invalidates the timers left in it.
 */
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
  // The end of the advance is included: the beat due at exactly 70 s fires, which makes seven and
  // not six.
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
  // One millisecond short of the 5 s delay, to pin down the moment of firing from both sides.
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
  // Declared before it is assigned, so that the callback can capture it by reference and reach its
  // own timer.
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
  // Drops the test's own reference. From here on the copy inside the callback alone keeps the
  // value alive, so watch shows whether the callback still exists.
  held.reset();
  EXPECT_FALSE(watch.expired());  // the scheduled timer keeps its capture
  timer->invalidate();
  EXPECT_TRUE(watch.expired());
}

TEST(Timer, KeepsFiringWhenTheHandleIsDropped) {
  TestMainLoop loop;
  int fired = 0;
  // The returned handle is thrown away at once. The loop's hold keeps the timer repeating.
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
  // The case is captured by value, because the loop variable is gone by the time the timers fire.
  for (const auto& c : cases) timers.push_back(Timer::scheduledTimer(c.delay, false, [&, c] { order += c.name; }));
  loop.advance(3s);
  // Due times come first: a at 1 s, b at 2 s. Then c, d and e share 3 s and fire in the order they
  // were scheduled.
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
  // The join above comes first, so the timer is registered before the clock moves. The advance
  // runs on the test thread, and so does the callback.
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
  // The handle outlives the loop that scheduled it and must report the loss by itself.
  EXPECT_FALSE(timer->isValid());
  TestMainLoop next;
  timer->invalidate();  // harmless on a timer the loop has dropped
}

}  // namespace

namespace {

TEST(Timer, AFireDateInTheDistantFuturePausesWithoutInvalidatingAndANewDateResumes) {
  TestMainLoop loop;
  std::vector<Duration> at;
  const auto start = loop.now();
  auto timer = Timer::scheduledTimer(5s, true, [&] { at.push_back(loop.now() - start); });
  loop.advance(6s);  // fired at 5 s
  timer->setFireDate(Timer::distantFuture());
  loop.advance(60s);
  EXPECT_EQ(at, (std::vector<Duration>{5s}));
  EXPECT_TRUE(timer->isValid());
  EXPECT_EQ(timer->fireDate(), Timer::distantFuture());
  // Resumed 2 s from now (66 s): fires at 68 s, then every 5 s from there.
  timer->setFireDate(loop.now() + 2s);
  loop.advance(10s);
  // The 10 s advance ends at 76 s, so the beat after 73 s, due at 78 s, is not reached. The old
  // rhythm of 10 s, 15 s and so on is gone.
  EXPECT_EQ(at, (std::vector<Duration>{5s, 68s, 73s}));
}

TEST(Timer, AFireDateSetFromItsOwnCallbackMovesTheNextBeat) {
  TestMainLoop loop;
  int fired = 0;
  std::shared_ptr<Timer> timer;
  timer = Timer::scheduledTimer(1s, true, [&] {
    // The date set during the callback must survive the re-arming of a repeating timer. If the
    // loop then wrote its usual next beat over it, the timer would go on firing to the end of the
    // 30 s.
    if (++fired == 2) timer->setFireDate(Timer::distantFuture());
  });
  loop.advance(30s);
  EXPECT_EQ(fired, 2);
  EXPECT_TRUE(timer->isValid());
}

TEST(Timer, AnInvalidTimerKeepsNoFireDate) {
  TestMainLoop loop;
  int fired = 0;
  auto timer = Timer::scheduledTimer(1s, true, [&] { ++fired; });
  timer->invalidate();
  timer->setFireDate(loop.now());
  loop.advance(5s);
  EXPECT_EQ(fired, 0);
  // An invalidated timer ignores the new date and reports a default TimePoint, so a date cannot
  // bring it back to life.
  EXPECT_EQ(timer->fireDate(), platform::TimePoint{});
}

TEST(Timer, PendingTimersAreCountedByOwnerTimersAndDelayedCallsAlike) {
  TestMainLoop loop;
  int owner = 0;
  int other = 0;
  auto repeating = Timer::scheduledTimer(
      1s, true, [] {}, &owner);
  auto oneShot = Timer::scheduledTimer(
      3s, false, [] {}, &owner);
  auto foreign = Timer::scheduledTimer(
      1s, true, [] {}, &other);
  RunLoop::main().performAfterDelay(&owner, "retry", 2s, [] {});
  EXPECT_EQ(RunLoop::main().pendingTimerCount(&owner), 3u);
  loop.advance(2500ms);  // the delayed call ran
  // At 2.5 s the repeating timer has fired twice but still counts as one pending timer; only the
  // delayed call has left, so 3 becomes 2.
  EXPECT_EQ(RunLoop::main().pendingTimerCount(&owner), 2u);
  loop.advance(1s);  // the one-shot timer fired
  EXPECT_EQ(RunLoop::main().pendingTimerCount(&owner), 1u);
  repeating->invalidate();
  EXPECT_EQ(RunLoop::main().pendingTimerCount(&owner), 0u);
  EXPECT_EQ(RunLoop::main().pendingTimerCount(&other), 1u);
  // A null owner matches nothing here; it does not stand for all owners, since the foreign timer
  // is still pending.
  EXPECT_EQ(RunLoop::main().pendingTimerCount(nullptr), 0u);
  foreign->invalidate();
}

}  // namespace
