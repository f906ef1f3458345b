#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
}

class QVAnimationViewDelegate {
 public:
  virtual ~QVAnimationViewDelegate() = default;
  virtual void clickOnQVAnimationView() {}
};

// The home index's three-frame "live" marker, looping at 0.85 s a cycle, lit (the highlighted
// frames) while a finger is on it; a touch tells the delegate. Nothing in the product shows it;
// the developer page does. Main thread only.
class QVAnimationView : public platform::ui::View {
 public:
  static constexpr double kCycleSeconds = 0.85;
  static constexpr int kFrames = 3;

  QVAnimationView();
  explicit QVAnimationView(const platform::ui::Rect& frame);
  ~QVAnimationView() override;
  std::string className() const override { return "QVAnimationView"; }

  void setDelegate(std::weak_ptr<QVAnimationViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void startAnimating();
  void stopAnimating();
  // Frames made again (normal or highlighted) and playing, whatever ran before.
  void reloadGifAnimation();
  void initBaseData();
  void tagAnimationView();
  // A tap recogniser that tells the delegate (nothing calls it; touches do the same).
  void createGesture();

  bool isAnimating() const { return isAnimating_; }
  bool isHighlight() const { return isHighlight_; }
  const std::shared_ptr<platform::ui::ImageView>& animationImgView() const { return animationImgView_; }
  // The names of the frames the marker plays now.
  std::vector<std::string> frameNames() const;

  void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
  void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;
  void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

 private:
  std::weak_ptr<QVAnimationViewDelegate> delegate_;
  std::shared_ptr<platform::ui::ImageView> animationImgView_;
  bool isAnimating_ = false;
  bool isHighlight_ = false;
};
