/*
 * Chooses between a normal and a highlighted picture for the view's contents, and plays frames as
 * a keyframe animation on those contents. The animation is built from the stored frames and
 * settings when startAnimating() runs, so later changes to them need another start; emptying the
 * frames stops it.
 */
#include "platform/ui/ImageView.h"

#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

ImageView::ImageView() : ImageView(Rect{}) {}

ImageView::ImageView(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

ImageView::ImageView(ImageRef image) : ImageView(image ? Rect{{0, 0}, image->size()} : Rect{}) {
  setImage(std::move(image));
}

// Falls back to the normal picture when highlighted without a highlighted one.
void ImageView::showCurrent() { setContents(highlighted_ && highlightedImage_ ? highlightedImage_ : image_); }

void ImageView::setImage(ImageRef image) {
  image_ = std::move(image);
  showCurrent();
}

void ImageView::setHighlightedImage(ImageRef image) {
  highlightedImage_ = std::move(image);
  showCurrent();
}

void ImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  showCurrent();
}

void ImageView::setAnimationImages(std::vector<ImageRef> images) {
  // Null frames are dropped first, so a list of nothing but nulls counts as empty and stops the
  // animation.
  std::erase(images, nullptr);
  frames_ = std::move(images);
  if (frames_.empty()) stopAnimating();
}

void ImageView::startAnimating() {
  if (frames_.empty()) return;
  auto anim = std::make_shared<KeyframeAnimation>(keypath::kContents);
  anim->calculationMode = KeyframeAnimation::CalculationMode::Discrete;
  const std::size_t n = frames_.size();
  for (std::size_t i = 0; i < n; ++i) {
    anim->values.push_back(frames_[i]);
    // Each key time is where a frame starts: four frames start at 0, 0.25, 0.5 and 0.75, so the
    // last one also gets a full quarter.
    anim->keyTimes.push_back(double(i) / double(n));
  }
  // The device's default pace is 30 frames a second.
  anim->duration = duration_ > 0 ? duration_ : double(n) / 30.0;
  anim->repeatCount = repeatCount_ > 0 ? repeatCount_ : INFINITY;
  addAnimation(std::move(anim), kFramesAnimationKey);
}

void ImageView::stopAnimating() { removeAnimation(kFramesAnimationKey); }

bool ImageView::isAnimating() const { return animationForKey(kFramesAnimationKey) != nullptr; }

ImageRef ImageView::displayedImage() const { return presentedContents(); }

// Ignores the proposed size and the highlighted picture, so highlighting does not alter the fitted
// size.
Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

}  // namespace platform::ui
