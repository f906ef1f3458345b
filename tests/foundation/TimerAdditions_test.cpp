/*
 * Pauses and resumes repeating timers on a virtual clock, so beats can be compared as exact times.
 * Pausing leaves a timer valid, a plain resume makes it due at once, and a delayed resume sets the
 * next beat, from which the normal period runs on. Null and invalidated timers must come through
 * the same calls without firing.
 */
#include "foundation/TimerAdditions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/TestMainLoop.h"

using namespace std::chrono_literals;

namespace {

TEST(TimerAdditions, PauseHoldsTheTimerAndEachResumeSetsTheNextBeat) {
  platform::TestMainLoop loop;
  const auto start = loop.now();
  std::vector<platform::Duration> at;
  auto timer = platform::Timer::scheduledTimer(5s, true, [&] { at.push_back(loop.now() - start); });
  pauseTimer(timer);
  loop.advance(20s);
  EXPECT_TRUE(at.empty());
  EXPECT_TRUE(timer->isValid());
  resumeTimer(timer);  // fires on the next turn, at 20 s
  loop.advance(1s);
  pauseTimer(timer);
  // The clock stands at 21 s, so the beats fall at 24.5 s and 29.5 s; the following one, at 34.5
  // s, lies beyond the end at 31 s.
  resumeTimerAfterTimeInterval(timer, 3.5);  // 24.5 s, then every 5 s
  loop.advance(10s);
  EXPECT_EQ(at, (std::vector<platform::Duration>{20s, 24500ms, 29500ms}));
}

TEST(TimerAdditions, NullAndInvalidTimersAreLeftAlone) {
  platform::TestMainLoop loop;
  int fired = 0;
  auto timer = platform::Timer::scheduledTimer(1s, true, [&] { ++fired; });
  timer->invalidate();
  for (const auto& t : {std::shared_ptr<platform::Timer>(), timer}) {
    pauseTimer(t);
    resumeTimer(t);
    resumeTimerAfterTimeInterval(t, 1);
  }
  loop.advance(5s);
  EXPECT_EQ(fired, 0);
}

}  // namespace
