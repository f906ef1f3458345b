#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// Swipe directions as the toolkit numbers them; a recognizer may accept several.
enum SwipeDirection : unsigned {
  SwipeDirectionRight = 1u << 0,
  SwipeDirectionLeft = 1u << 1,
  SwipeDirectionUp = 1u << 2,
  SwipeDirectionDown = 1u << 3,
};

// A discrete gesture: a finger that travels kMinimumDistance in an accepted direction within
// kMaximumDuration of going down, staying mostly along that direction (the sideways movement
// at most half the forward one). Recognized (Ended) on the move that reaches the distance.
class SwipeGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kMinimumDistance = 50;  // points
  static constexpr Duration kMaximumDuration = std::chrono::milliseconds(500);

  unsigned direction() const { return direction_; }
  // Right by default.
  void setDirection(unsigned directions) { direction_ = directions; }

  std::string className() const override { return "UISwipeGestureRecognizer"; }

 protected:
  void touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void reset() override;

 private:
  void check(const Touch& touch, bool lifted);

  unsigned direction_ = SwipeDirectionRight;
  Point start_;
  TimePoint startTime_{};
};

}  // namespace platform::ui
