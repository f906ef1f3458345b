#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// A continuous drag: Began once the finger has moved kHysteresis from where it went down,
// Changed on every later move, Ended on lift (Cancelled when the touch is cancelled). A touch
// that lifts before moving far enough fails.
class PanGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kHysteresis = 10;  // points

  // The movement since the gesture began (or since the last setTranslation), in `view`'s
  // coordinate directions (the window's when null).
  Point translationInView(const View* view) const;
  void setTranslation(Point translation, const View* view);
  // Points per second over the last move.
  Point velocityInView(const View* view) const;

  std::string className() const override { return "UIPanGestureRecognizer"; }

 protected:
  void touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;

 private:
  Point start_;     // window coordinates
  Point origin_;    // where translation is measured from, window coordinates
  Point offset_;    // translation set by setTranslation, window directions
  Point velocity_;  // window directions, per second
  TimePoint lastMoveTime_{};
};

}  // namespace platform::ui
