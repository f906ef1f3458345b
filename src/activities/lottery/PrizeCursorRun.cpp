/*
 * Computes the step times and cell moves of one draw: prepare() resets the counters, step() sets
 * the speed, and check() advances the cell until the reply stored by replyArrived() allows a stop.
 */
#include "activities/lottery/PrizeCursorRun.h"

void PrizeCursorRun::prepare() {
  count_ = startCount_;
  time_ = kFirstStepTime;
  isSpeedChange_ = false;
  needSpeedDown_ = count_;
  needSpeedChange_ = kFastSteps;
  isRequestComplete_ = false;
  isRequestSuccess_ = false;
}

float PrizeCursorRun::step() {
  if (static_cast<double>(time_) <= kSlowStageTime) isSpeedChange_ = true;
  if (isSpeedChange_) {
    // From a count of 1 and stop cell 5, the counter climbs to 42 at constant speed; then five
    // steps of 0.08 s take the time from 0.12 s to 0.52 s, past kStopStepTime.
    if (needSpeedDown_ < stopLoc_ + kSlowStretch) {
      ++needSpeedDown_;
    } else {
      time_ = static_cast<float>(static_cast<double>(time_) + kSpeedStep);
    }
  } else if (needSpeedChange_ >= 1) {
    --needSpeedChange_;
  } else {
    time_ = static_cast<float>(static_cast<double>(time_) - kSpeedStep);
    ++needSpeedChange_;
  }
  return time_;
}

PrizeCursorRun::Check PrizeCursorRun::check() {
  if (isRequestComplete_ && isRequestSuccess_ && static_cast<double>(time_) > kStopStepTime && count_ == stopLoc_) {
    startCount_ = stopLoc_;
    return Check::kStopOnPrize;
  }
  if (isRequestComplete_ && !isRequestSuccess_ && needSpeedDown_ > kFailedStopCount) return Check::kStopOnFailure;
  count_ = count_ + 1 >= cellCount_ ? 0 : count_ + 1;
  step();
  return Check::kMoved;
}

void PrizeCursorRun::replyArrived(bool success, int32_t stopCell) {
  isRequestComplete_ = true;
  isRequestSuccess_ = success;
  if (success) stopLoc_ = stopCell;
}
