/*
 * Builds the busy indicator as three nested views: the view itself, a background picture in it,
 * and inside that an image view that plays the frames. Both factories go through withFrame, which
 * fills the view only after it is held by a shared pointer. Starting and stopping share one flag,
 * so a repeated call changes nothing. A stopped view has left its superview and must be added
 * again before a new start can be seen.
 */
#include "screens/WaitingAnimationView.h"

#include <string>
#include <vector>

#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

namespace {
constexpr char kBackgroundPicture[] = "QVWaitAnimation.bundle/loadingImagebg.png";
constexpr char kFramePicturePrefix[] = "QVWaitAnimation.bundle/loadingImage";
}  // namespace

WaitingAnimationView::WaitingAnimationView(Key, const ui::Rect& frame) : ui::View(ui::Rect{frame.origin, kSize}) {
  setBackgroundColor(ui::Color::clear());
}

std::shared_ptr<WaitingAnimationView> WaitingAnimationView::withFrame(const ui::Rect& frame) {
  auto view = std::make_shared<WaitingAnimationView>(Key{}, frame);
  view->buildContent();
  return view;
}

// The background's frame comes to x 0, y (55 - 81) / 2 = -13, so it sticks out 13 pt above and
// below the view.
void WaitingAnimationView::buildContent() {
  // The background square is centred on the middle of the (wider than tall) view.
  backgroundImageView_ = std::make_shared<ui::ImageView>(ui::Rect{
      (kSize.width - kBackgroundSide) / 2, (kSize.height - kBackgroundSide) / 2, kBackgroundSide, kBackgroundSide});
  backgroundImageView_->setImage(ui::Image::named(kBackgroundPicture));
  // Placed in the background's coordinates: y 8 there is y -5 in this view.
  animationImgView_ = std::make_shared<ui::ImageView>(ui::Rect{0, kFrameTop, kSize.width, kSize.height});
  std::vector<ui::ImageRef> frames;
  for (int i = 1; i <= kFrameCount; ++i) {
    // Pictures are numbered from 1; a missing one is skipped, leaving fewer frames in the same
    // one-second cycle.
    if (auto picture = ui::Image::named(kFramePicturePrefix + std::to_string(i) + ".png")) {
      frames.push_back(std::move(picture));
    }
  }
  animationImgView_->setAnimationImages(std::move(frames));
  animationImgView_->setAnimationDuration(kCycleSeconds);
  animationImgView_->setAnimationRepeatCount(-1);  // for ever
  backgroundImageView_->addSubview(animationImgView_);
  addSubview(backgroundImageView_);
}

std::shared_ptr<WaitingAnimationView> WaitingAnimationView::withCenter(ui::Point center) {
  auto view = withFrame({});
  view->setCenter(center);
  return view;
}

void WaitingAnimationView::startAnimating() {
  if (isAnimating_) return;
  isAnimating_ = true;
  animationImgView_->startAnimating();
}

void WaitingAnimationView::stopAnimating() {
  if (!isAnimating_) return;
  isAnimating_ = false;
  animationImgView_->stopAnimating();
  // The superview may hold the last reference, so this comes after the last use of a member.
  removeFromSuperview();
}
