/*
 * Times a held finger with a delayed call on the main run loop, armed by the first touch. That
 * call begins the gesture if it is still possible; moves and the lift then report change and end,
 * while before it they can fail it. reset() drops the pending call.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/RunLoop.h"

namespace platform::ui {

namespace {
constexpr char kPressTimer[] = "longPressGestureTimer";
}

void LongPressGestureRecognizer::touchBegan(const Touch& touch) {
  if (touches().size() > 1) return;
  start_ = touch.locationInView(nullptr);
  if (auto self = weak_from_this().lock()) {
    RunLoop::main().performAfterDelay(self, kPressTimer, minimumDuration_, [](GestureRecognizer& r) {
      if (r.state() == GestureState::Possible && r.numberOfTouches() > 0) {
        static_cast<LongPressGestureRecognizer&>(r).setState(GestureState::Began);
      }
    });
  }
}

void LongPressGestureRecognizer::touchMoved(const Touch& touch) {
  if (state() == GestureState::Possible) {
    const Point p = touch.locationInView(nullptr);
    // Straight-line distance from the start point, not path length: at the default 10, an offset
    // of (6, 8) still passes and (8, 8) fails.
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) setState(GestureState::Failed);
    return;
  }
  setState(GestureState::Changed);
}

void LongPressGestureRecognizer::touchEnded(const Touch& /*touch*/) {
  if (touches().size() > 1) return;
  setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

void LongPressGestureRecognizer::reset() { RunLoop::main().cancelPerforms(this, kPressTimer); }

}  // namespace platform::ui
