#pragma once

#include <vector>

#include "platform/ui/AnimatableValue.h"
#include "platform/ui/View.h"

namespace platform::ui {

// Shows a picture, placed by the content mode, or cycles through frames on the run loop's
// clock. Touches pass through unless interaction is turned on.
class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(const Rect& frame);
  explicit ImageView(ImageRef image);  // sized to the picture
  std::string className() const override { return "UIImageView"; }

  ImageRef image() const { return image_; }
  void setImage(ImageRef image);
  ImageRef highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(ImageRef image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  // ---- Frame animation ---------------------------------------------------------------------
  const std::vector<ImageRef>& animationImages() const { return frames_; }
  void setAnimationImages(std::vector<ImageRef> images);
  // One cycle through all frames, in seconds; 0 means 1/30 s per frame.
  double animationDuration() const { return duration_; }
  void setAnimationDuration(double seconds) { duration_ = seconds; }
  // Cycles before it stops by itself; 0 or less repeats for ever.
  int animationRepeatCount() const { return repeatCount_; }
  void setAnimationRepeatCount(int count) { repeatCount_ = count; }
  // Restarts the cycle from the first frame (nothing without frames).
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const;
  // The picture shown now (a frame while animating).
  ImageRef displayedImage() const;

  Size sizeThatFits(Size size) const override;

  static constexpr char kFramesAnimationKey[] = "ui.imageViewFrames";

 private:
  void showCurrent();

  ImageRef image_;
  ImageRef highlightedImage_;
  bool highlighted_ = false;
  std::vector<ImageRef> frames_;
  double duration_ = 0;
  int repeatCount_ = 0;
};

}  // namespace platform::ui
