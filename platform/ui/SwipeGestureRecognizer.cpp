/*
 * Recognizes a quick, straight swipe of one finger by measuring how far it is from its starting
 * point, on each move and on lifting. A delayed call set up when the touch begins fails the
 * gesture at the deadline if it is still undecided, and reset cancels that call so it cannot hit a
 * later touch.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

#include "platform/RunLoop.h"

namespace platform::ui {

namespace {
constexpr char kSwipeDeadline[] = "swipeGestureDeadline";
}

void SwipeGestureRecognizer::touchBegan(const Touch& touch) {
  if (touches().size() > 1) return setState(GestureState::Failed);
  start_ = touch.locationInView(nullptr);
  startTime_ = touch.timestamp();
  if (auto self = weak_from_this().lock()) {
    RunLoop::main().performAfterDelay(self, kSwipeDeadline, kMaximumDuration, [](GestureRecognizer& r) {
      if (r.state() == GestureState::Possible && r.numberOfTouches() > 0) {
        static_cast<SwipeGestureRecognizer&>(r).setState(GestureState::Failed);
      }
    });
  }
}

void SwipeGestureRecognizer::touchMoved(const Touch& touch) { check(touch, false); }

void SwipeGestureRecognizer::touchEnded(const Touch& touch) { check(touch, true); }

void SwipeGestureRecognizer::check(const Touch& touch, bool lifted) {
  if (state() != GestureState::Possible) return;
  const Point p = touch.locationInView(nullptr);
  const double dx = p.x - start_.x;
  const double dy = p.y - start_.y;
  struct Candidate {
    unsigned direction;
    double forward;
    double sideways;
  };
  const Candidate candidates[] = {
      {SwipeDirectionRight, dx, std::fabs(dy)},
      {SwipeDirectionLeft, -dx, std::fabs(dy)},
      {SwipeDirectionUp, -dy, std::fabs(dx)},
      {SwipeDirectionDown, dy, std::fabs(dx)},
  };
  for (const auto& c : candidates) {
    if (!(direction_ & c.direction)) continue;
    // 60 points right with 30 down passes, with 31 down it does not; the gesture then stays
    // Possible and may still pass on a later move.
    if (c.forward >= kMinimumDistance && c.sideways <= c.forward / 2) {
      setState(GestureState::Ended);
      return;
    }
  }
  if (lifted) setState(GestureState::Failed);
}

void SwipeGestureRecognizer::reset() { RunLoop::main().cancelPerforms(this, kSwipeDeadline); }

}  // namespace platform::ui
