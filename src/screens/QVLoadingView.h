#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
}

// A 35 × 35 pt picture that turns in quarter turns of 0.24 s while animating. Stopping lets the
// quarter turn in progress finish; then, with removeWhenStop, it shrinks and fades for 0.15 s
// and leaves its superview, else it rests at its last angle. Main thread only.
class QVLoadingView : public platform::ui::View {
 public:
  static constexpr platform::ui::Size kSize{35, 35};
  static constexpr double kQuarterTurnSeconds = 0.24;
  static constexpr double kFadeSeconds = 0.15;
  static constexpr double kFadedAlpha = 0.3;
  static constexpr double kFadedScale = 0.1;
  static constexpr char kRotationAnimationName[] = "LoadingTransform";

  // At the rectangle's origin; the given size is ignored (35 × 35 pt).
  static std::shared_ptr<QVLoadingView> withFrame(const platform::ui::Rect& frame);
  static std::shared_ptr<QVLoadingView> withCenter(platform::ui::Point center);

  // Made only through the factories, which build the content once the view is shared.
  class Key {
    friend class QVLoadingView;
    Key() = default;
  };
  QVLoadingView(Key, const platform::ui::Rect& frame);
  ~QVLoadingView() override;

  std::string className() const override { return "QVLoadingView"; }

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return isAnimating_; }
  void setRemoveWhenStop(bool removeWhenStop) { removeWhenStop_ = removeWhenStop; }
  bool removeWhenStop() const { return removeWhenStop_; }

  // One step: a quarter turn while animating (the next step follows when it ends), else the
  // stop behaviour.
  void rotationAnimation();

  std::shared_ptr<platform::ui::ImageView> animationImgView() const { return animationImgView_; }

 private:
  void buildContent();

  bool removeWhenStop_ = false;
  bool isAnimating_ = false;
  bool turning_ = false;  // a quarter turn is running
  std::shared_ptr<platform::ui::ImageView> animationImgView_;
};
