#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/Clock.h"
#include "platform/Mutex.h"

namespace platform {

class RunLoop;

namespace detail {
// The main run loop's lock (there is one loop per process). It guards the loop's queues and timer
// table and each timer's schedule, so it is declared where both can name it.
extern Mutex runLoopMutex;
}  // namespace detail

// A timer on the main run loop. The loop holds a scheduled timer until it is invalidated (or,
// for a one-shot timer, until it has fired), so dropping the handle does not stop it: call
// invalidate(). The callback runs on the main thread and keeps what it captures alive while
// the timer is valid; aim it at an object through bindWeak() when the timer must not.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Callback = std::function<void()>;

  // Schedules a timer on the main loop (from any thread). It first fires `interval` after now;
  // a repeating timer then every `interval` after its previous due time, skipping the beats it
  // was too late for. A repeating interval of zero or less becomes 0.1 ms.
  static std::shared_ptr<Timer> scheduledTimer(Duration interval, bool repeats, Callback fn);
  // The same, owned by `owner` (by identity only, never dereferenced), so that
  // RunLoop::pendingTimerCount(owner) counts it: a test checks that a closed screen left none.
  static std::shared_ptr<Timer> scheduledTimer(Duration interval, bool repeats, Callback fn, const void* owner);

  // A fire date that never comes: a timer set to it is paused, still valid and scheduled.
  static constexpr TimePoint distantFuture() { return TimePoint::max(); }

  // Only the run loop makes timers (the key type is private); use scheduledTimer().
  struct PassKey {
   private:
    friend class RunLoop;
    friend class Timer;
    PassKey() = default;
  };
  Timer(PassKey, Duration interval, bool repeats, Callback fn, const void* target, std::string name);

  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  // Stops the timer and releases its callback. Safe from any thread and from the callback
  // itself; once it returns on the main thread the callback does not run again.
  void invalidate();

  // True from scheduling until invalidate(); a one-shot timer also stops being valid once it has
  // fired.
  bool isValid() const { return valid_.load(); }

  // Moves the next firing of a scheduled timer to `date` (a date already past fires on the next
  // turn); a repeating timer goes on every interval from there. A timer that is not scheduled
  // (invalid, or a one-shot timer whose callback is running) is left alone. Any thread.
  void setFireDate(TimePoint date);
  // When the timer fires next; TimePoint{} when it is not scheduled.
  TimePoint fireDate() const;

  Duration interval() const { return interval_; }
  bool repeats() const { return repeats_; }

 private:
  friend class RunLoop;
  struct Key {
    TimePoint due{};
    unsigned long long seq = 0;
    auto operator<=>(const Key&) const = default;
  };

  const Duration interval_;
  const bool repeats_;
  // Set before the timer is scheduled, only read after.
  const void* target_;           // delayed calls: what cancelPerforms matches
  const void* owner_ = nullptr;  // plain timers: what pendingTimerCount matches
  std::string name_;

  Callback fn_ GUARDED_BY(detail::runLoopMutex);
  Key key_ GUARDED_BY(detail::runLoopMutex);
  bool scheduled_ GUARDED_BY(detail::runLoopMutex) = false;  // listed in the loop's timer table
  // The callback is running; fn_ is out on the main thread's stack.
  bool firing_ GUARDED_BY(detail::runLoopMutex) = false;

  std::atomic<bool> valid_{true};
};

}  // namespace platform
