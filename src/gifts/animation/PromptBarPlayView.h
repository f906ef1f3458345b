#pragma once

#include <memory>
#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

// The transparent container that carries a prompt bar along its flight: one 3.0 s group under
// the key "superAnimation" moves it from `beginPoint` to `endPoint` in 0.75 s (ease-in) while it
// fades in, holds it, fades it out from 2.5 s to 3.0 s, and then takes it (with its content) out
// of its superview. Invisible before and after (its model opacity is 0). Ignores touches.
// Main thread only.
class PromptBarPlayView : public platform::ui::View {
 public:
  static constexpr double kFlightSeconds = 3.0;
  static constexpr double kMoveSeconds = 0.75;
  static constexpr double kFadeOutBegin = 2.5;
  static constexpr double kFadeOutSeconds = 0.5;
  static constexpr char kAnimationKey[] = "superAnimation";

  explicit PromptBarPlayView(const platform::ui::Rect& frame);
  std::string className() const override { return "PromptBarPlayView"; }

  void setBeginPoint(platform::ui::Point point) { beginPoint_ = point; }
  void setEndPoint(platform::ui::Point point) { endPoint_ = point; }
  void startAnimation();

 private:
  platform::ui::Point beginPoint_;
  platform::ui::Point endPoint_;
};
