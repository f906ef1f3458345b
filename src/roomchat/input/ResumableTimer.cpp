/*
 * Builds a repeating timer out of one-shot timers, so that the next beat can be moved. Each firing
 * arms the following beat and then runs the callback, which may therefore pause or reschedule it.
 */
#include "roomchat/input/ResumableTimer.h"

ResumableTimer::ResumableTimer(platform::Duration interval, std::function<void()> fire)
    : interval_(interval), fire_(std::move(fire)) {
  schedule(interval_);
}

ResumableTimer::~ResumableTimer() { invalidate(); }

void ResumableTimer::pauseTimer() {
  if (next_) next_->invalidate();
  next_.reset();
}

void ResumableTimer::resumeTimerAfterTimeInterval(double seconds) {
  // Pausing leaves valid_ set and can be undone; invalidate is final.
  if (!valid_) return;
  schedule(platform::seconds(seconds));
}

void ResumableTimer::invalidate() {
  pauseTimer();
  valid_ = false;
  *alive_ = false;
}

void ResumableTimer::schedule(platform::Duration after) {
  pauseTimer();
  std::weak_ptr<bool> alive = alive_;
  next_ = platform::Timer::scheduledTimer(after, false, [this, alive] {
    auto live = alive.lock();
    // The flag is checked before any member is touched, since `this` may be gone by now.
    if (!live || !*live) return;
    next_.reset();
    schedule(interval_);  // the next beat, unless the callback moves it
    if (fire_) fire_();
  });
}
