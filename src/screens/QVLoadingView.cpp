/*
 * Turns a picture through a chain of quarter turns in which each completion calls
 * rotationAnimation() again. Starting and stopping mostly set isAnimating_, which the next step
 * reads to choose between another turn and the stop behaviour. Since stopping itself runs no
 * animation, the fade and removal are reached only through a step of the chain. The factories must
 * finish before the first step, because it uses the picture they build.
 */
#include "screens/QVLoadingView.h"

#include <numbers>

#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

namespace {
constexpr char kLoadingPicture[] = "QVIndicator.bundle/loading_1.png";
}

QVLoadingView::QVLoadingView(Key, const ui::Rect& frame) : ui::View(ui::Rect{frame.origin, kSize}) {
  setBackgroundColor(ui::Color::clear());
}

std::shared_ptr<QVLoadingView> QVLoadingView::withFrame(const ui::Rect& frame) {
  auto view = std::make_shared<QVLoadingView>(Key{}, frame);
  view->buildContent();
  return view;
}

void QVLoadingView::buildContent() {
  animationImgView_ = std::make_shared<ui::ImageView>(bounds());
  animationImgView_->setImage(ui::Image::named(kLoadingPicture));
  addSubview(animationImgView_);
}

QVLoadingView::~QVLoadingView() { isAnimating_ = false; }

std::shared_ptr<QVLoadingView> QVLoadingView::withCenter(ui::Point center) {
  auto view = withFrame({});
  view->setCenter(center);
  return view;
}

void QVLoadingView::startAnimating() {
  if (isAnimating_) return;
  isAnimating_ = true;
  // A quarter turn still running after a stop carries on into the next one.
  if (!turning_) rotationAnimation();
}

void QVLoadingView::stopAnimating() { isAnimating_ = false; }

void QVLoadingView::rotationAnimation() {
  // The steps hold the view weakly: a view that goes away ends the chain.
  const std::weak_ptr<QVLoadingView> weakSelf = std::static_pointer_cast<QVLoadingView>(shared_from_this());
  const auto picture = animationImgView_;
  if (isAnimating_) {
    ui::AnimationParams turn;
    turn.name = kRotationAnimationName;
    turn.duration = kQuarterTurnSeconds;
    turn.curve = ui::AnimationCurve::Linear;
    turn.completion = [weakSelf](bool) {
      const auto self = weakSelf.lock();
      if (!self) return;
      // Cleared before the next step: if that step finds the view stopped, the flag stays false
      // and a later startAnimating() can begin a new chain.
      self->turning_ = false;
      self->rotationAnimation();
    };
    turning_ = true;
    // Each turn is added to the angle already reached, so four steps make a full circle and a
    // restart goes on from where the picture rests.
    ui::animate(turn, [&] { picture->setTransform(picture->transform().rotated(std::numbers::pi / 2)); });
  } else if (removeWhenStop_) {
    ui::AnimationParams fade;
    fade.duration = kFadeSeconds;
    fade.completion = [weakSelf](bool) {
      if (const auto self = weakSelf.lock()) self->removeFromSuperview();
    };
    ui::animate(fade, [&] {
      picture->setAlpha(kFadedAlpha);
      picture->setTransform(picture->transform().scaled(kFadedScale, kFadedScale));
    });
  }
}
