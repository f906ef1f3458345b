#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace platform::ui {

// A discrete gesture: `numberOfTapsRequired` taps, each a touch that lifts within
// kMovementTolerance of where it went down, each following the last lift within
// kMaximumTapInterval. Recognized (Ended) on the lift of the last tap.
class TapGestureRecognizer : public GestureRecognizer {
 public:
  static constexpr double kMovementTolerance = 10;  // points
  static constexpr Duration kMaximumTapInterval = std::chrono::milliseconds(350);

  int numberOfTapsRequired() const { return tapsRequired_; }
  void setNumberOfTapsRequired(int taps) { tapsRequired_ = taps < 1 ? 1 : taps; }

  std::string className() const override { return "UITapGestureRecognizer"; }

 protected:
  void touchBegan(const Touch& touch) override;
  void touchMoved(const Touch& touch) override;
  void touchEnded(const Touch& touch) override;
  void reset() override;
  bool isWaiting() const override { return taps_ > 0; }

 private:
  void giveUp();

  int tapsRequired_ = 1;
  int taps_ = 0;
  Point start_;
};

}  // namespace platform::ui
