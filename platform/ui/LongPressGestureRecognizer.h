#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// A continuous gesture: Began once a finger has stayed down for `minimumPressDuration`
// without moving more than `allowableMovement`; Changed on later moves; Ended on lift. A lift
// or a larger move before that fails.
class LongPressGestureRecognizer : public GestureRecognizer {
 public:
  Duration minimumPressDuration() const { return minimumDuration_; }
  void setMinimumPressDuration(Duration d) { minimumDuration_ = d; }
  double allowableMovement() const { return allowableMovement_; }
  void setAllowableMovement(double points) { allowableMovement_ = points; }

  std::string className() const override { return "UILongPressGestureRecognizer"; }

 protected:
  void touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void reset() override;

 private:
  Duration minimumDuration_ = std::chrono::milliseconds(500);
  double allowableMovement_ = 10;
  Point start_;
};

}  // namespace platform::ui
