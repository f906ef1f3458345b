#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
}

// The busy animation: six pictures cycled once a second over a rounded background, always
// 81 × 55 pt. The app shell shows it over the splash picture; the base screen's waiting
// indicator uses it. Stopping it takes it off its superview at once. Main thread only.
class WaitingAnimationView : public platform::ui::View {
 public:
  static constexpr platform::ui::Size kSize{81, 55};
  static constexpr double kBackgroundSide = 81;
  static constexpr double kFrameTop = 8;  // the frames inside the background
  static constexpr double kCycleSeconds = 1.0;
  static constexpr int kFrameCount = 6;

  // At the rectangle's origin; the given size is ignored (81 × 55 pt). Layout files keep their
  // origin the same way.
  static std::shared_ptr<WaitingAnimationView> withFrame(const platform::ui::Rect& frame);
  // Centred on `center`.
  static std::shared_ptr<WaitingAnimationView> withCenter(platform::ui::Point center);

  // Made only through the factories, which build the content once the view is shared.
  class Key {
    friend class WaitingAnimationView;
    Key() = default;
  };
  WaitingAnimationView(Key, const platform::ui::Rect& frame);

  std::string className() const override { return "WaitingAnimationView"; }

  void startAnimating();
  // Stops and leaves the superview; nothing when it is not animating.
  void stopAnimating();
  bool isAnimating() const { return isAnimating_; }
  // Stored only: stopping removes the view whatever it holds.
  void setRemoveWhenStop(bool removeWhenStop) { removeWhenStop_ = removeWhenStop; }
  bool removeWhenStop() const { return removeWhenStop_; }

  std::shared_ptr<platform::ui::ImageView> animationImgView() const { return animationImgView_; }
  std::shared_ptr<platform::ui::ImageView> backgroundImageView() const { return backgroundImageView_; }

 private:
  void buildContent();

  bool removeWhenStop_ = false;
  bool isAnimating_ = false;
  std::shared_ptr<platform::ui::ImageView> backgroundImageView_;
  std::shared_ptr<platform::ui::ImageView> animationImgView_;
};
