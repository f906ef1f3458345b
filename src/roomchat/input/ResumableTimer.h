#pragma once

#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "platform/Timer.h"

// A repeating main-loop timer whose next firing can be moved: paused (never, until resumed),
// resumed now, or resumed after a delay; after each firing the next one is an interval later.
// Nothing fires once it is invalidated or gone. Main thread only.
class ResumableTimer {
 public:
  ResumableTimer(platform::Duration interval, std::function<void()> fire);
  ~ResumableTimer();
  ResumableTimer(const ResumableTimer&) = delete;
  ResumableTimer& operator=(const ResumableTimer&) = delete;

  void pauseTimer();
  void resumeTimer() { resumeTimerAfterTimeInterval(0); }
  void resumeTimerAfterTimeInterval(double seconds);
  void invalidate();
  [[nodiscard]] bool isValid() const { return valid_; }
  [[nodiscard]] bool isPaused() const { return !next_; }

 private:
  void schedule(platform::Duration after);

  platform::Duration interval_;
  std::function<void()> fire_;
  std::shared_ptr<platform::Timer> next_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool valid_ = true;
};
