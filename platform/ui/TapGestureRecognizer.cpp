/*
 * Counts taps that stay near their starting point and ends the gesture on the lift that reaches
 * the required number. Between taps a run-loop deadline is pending: the next touch cancels it, or
 * it fires and fails the gesture.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <cmath>

#include "platform/RunLoop.h"

namespace platform::ui {

namespace {
constexpr char kNextTapDeadline[] = "tapGestureNextTapDeadline";
}

void TapGestureRecognizer::touchBegan(const Touch& touch) {
  RunLoop::main().cancelPerforms(this, kNextTapDeadline);
  if (touches().size() > 1) return giveUp();  // one finger only
  start_ = touch.locationInView(nullptr);
}

void TapGestureRecognizer::touchMoved(const Touch& touch) {
  const Point p = touch.locationInView(nullptr);
  // The distance is measured in a straight line, so 6 across and 8 down is exactly 10 and still
  // within tolerance.
  if (std::hypot(p.x - start_.x, p.y - start_.y) > kMovementTolerance) giveUp();
}

void TapGestureRecognizer::touchEnded(const Touch& touch) {
  const Point p = touch.locationInView(nullptr);
  if (std::hypot(p.x - start_.x, p.y - start_.y) > kMovementTolerance) return giveUp();
  if (++taps_ >= tapsRequired_) {
    setState(GestureState::Ended);
    return;
  }
  // Wait for the next tap; without one the gesture fails.
  if (auto self = weak_from_this().lock()) {
    RunLoop::main().performAfterDelay(self, kNextTapDeadline, kMaximumTapInterval,
                                      [](GestureRecognizer& r) { static_cast<TapGestureRecognizer&>(r).giveUp(); });
  }
}

void TapGestureRecognizer::giveUp() {
  // A gesture that has already ended or failed keeps its state.
  if (state() != GestureState::Possible) return;
  setState(GestureState::Failed);
}

void TapGestureRecognizer::reset() {
  taps_ = 0;
  RunLoop::main().cancelPerforms(this, kNextTapDeadline);
}

}  // namespace platform::ui
