/*
 * Creates timers and hands them to the main run loop, which does the scheduling, firing and
 * cancelling; the methods here forward to it.
 */
#include "platform/Timer.h"

#include <chrono>

#include "platform/RunLoop.h"

namespace platform {

namespace {
// A repeating timer must move time forward, or advancing the virtual clock would never end.
constexpr Duration kMinimumRepeatInterval = std::chrono::microseconds(100);
}  // namespace

// Only repeating intervals are raised to the minimum: a repeating 0 becomes 100 microseconds, a
// one-shot 0 stays 0.
Timer::Timer(PassKey, Duration interval, bool repeats, Callback fn, const void* target, std::string name)
    : interval_(repeats && interval < kMinimumRepeatInterval ? kMinimumRepeatInterval : interval),
      repeats_(repeats),
      target_(target),
      name_(std::move(name)),
      fn_(std::move(fn)) {}

Timer::~Timer() = default;

std::shared_ptr<Timer> Timer::scheduledTimer(Duration interval, bool repeats, Callback fn) {
  auto timer = std::make_shared<Timer>(PassKey{}, interval, repeats, std::move(fn), nullptr, std::string());
  // Passes interval_, not the argument, so the first firing uses the raised value too.
  RunLoop::main().scheduleTimer(timer, timer->interval_);
  return timer;
}

std::shared_ptr<Timer> Timer::scheduledTimer(Duration interval, bool repeats, Callback fn, const void* owner) {
  auto timer = std::make_shared<Timer>(PassKey{}, interval, repeats, std::move(fn), nullptr, std::string());
  // Must precede scheduling, since from then on the loop may read it on another thread.
  timer->owner_ = owner;
  RunLoop::main().scheduleTimer(timer, timer->interval_);
  return timer;
}

void Timer::setFireDate(TimePoint date) { RunLoop::main().rescheduleTimer(*this, date); }

TimePoint Timer::fireDate() const { return RunLoop::main().fireDateOf(*this); }

void Timer::invalidate() { RunLoop::main().invalidateTimer(*this); }

}  // namespace platform
