/*
 * Flies a flower picture by working out its centre, alpha and scale afresh from the main loop's
 * clock at each timer tick. startAnimating() puts the picture in place, stamps the start time and
 * arms the timer; tick() then sets the pose until the flight time is over and hands over to
 * land(). Both end points are read on each tick, so they belong before startAnimating().
 */
#include "gifts/flowers/FlowerFlightView.h"

#include <algorithm>

#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"

namespace ui = platform::ui;

namespace {

constexpr double kTickSeconds = 1.0 / 60;
constexpr double kLowAlpha = 0.1;
constexpr double kSmallScale = 0.2;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

std::shared_ptr<FlowerFlightView> FlowerFlightView::make(const ui::ImageRef& image, ui::Size size,
                                                         const std::string& imageName) {
  return std::make_shared<FlowerFlightView>(ui::Rect{0, 0, size.width, size.height}, image,
                                            imageName.empty() ? std::string(kDefaultImage) : imageName);
}

FlowerFlightView::FlowerFlightView(const ui::Rect& frame, ui::ImageRef image, std::string imageName)
    : QVFlowerImageView(frame), imageData_(std::move(image)), flowerImageName_(std::move(imageName)) {
  setUserInteractionEnabled(false);
}

// The timer's callback holds the view weakly, so the view can go in mid-flight; its repeating
// timer is stopped here.
FlowerFlightView::~FlowerFlightView() {
  if (timer_) timer_->invalidate();
}

// From (100, 400) to (300, 100) the control point is (250, 180). At 1.005 s linear is 0.5 and t is
// 0.25, which gives (168.75, 298.75). The clamp holds the flower at its start during the delay and
// at its end afterwards.
ui::Point FlowerFlightView::positionAt(double seconds) const {
  const double span = kFlightSeconds - kPathDelaySeconds;
  const double linear = std::clamp((seconds - kPathDelaySeconds) / span, 0.0, 1.0);
  const double t = linear * linear;  // ease-in
  const ui::Point control{endPoint_.x - 0.5 * startPoint_.x, endPoint_.y + startPoint_.y / 5};
  const double u = 1 - t;
  return ui::Point{u * u * startPoint_.x + 2 * u * t * control.x + t * t * endPoint_.x,
                   u * u * startPoint_.y + 2 * u * t * control.y + t * t * endPoint_.y};
}

void FlowerFlightView::startAnimating() {
  if (!imageView_) {
    imageView_ = std::make_shared<ui::ImageView>(bounds());
    addSubview(imageView_);
  }
  auto image = imageData_;
  if (!image && !flowerImageName_.empty()) image = ui::Image::named(flowerImageName_);
  imageView_->setImage(image);
  imageView_->setFrame(bounds());
  startedAt_ = platform::RunLoop::main().now();
  // A second call restarts the flight; without this two timers would tick the same view.
  if (timer_) timer_->invalidate();
  const std::weak_ptr<FlowerFlightView> weak = std::static_pointer_cast<FlowerFlightView>(shared_from_this());
  timer_ = platform::Timer::scheduledTimer(platform::seconds(kTickSeconds), true,
                                           platform::bindWeak(weak, [](FlowerFlightView& f) { f.tick(); }), this);
  // Sets the opening pose now, not one timer interval later.
  tick();
}

void FlowerFlightView::tick() {
  const double seconds = std::chrono::duration<double>(platform::RunLoop::main().now() - startedAt_).count();
  if (seconds >= kFlightSeconds) {
    land();
    return;
  }
  setCenter(positionAt(seconds));
  const double half = kFlightSeconds / 2;
  // `in` stays at 1 after the first half, so the size holds while only alpha falls: at 0.5 s alpha
  // is 0.55 and scale 0.6, at 1.5 s alpha is 0.55 and scale 1.
  const double in = std::clamp(seconds / half, 0.0, 1.0);
  const double out = std::clamp((seconds - half) / half, 0.0, 1.0);
  setAlpha(seconds < half ? lerp(kLowAlpha, 1.0, in) : lerp(1.0, kLowAlpha, out));
  const double scale = lerp(kSmallScale, 1.0, in);
  setTransform(ui::AffineTransform::scale(scale, scale));
}

void FlowerFlightView::land() {
  if (timer_) timer_->invalidate();
  // Cleared before the delegate is told, so isFlying() is already false in its callback.
  timer_.reset();
  // Leaving the superview may drop the last other owner; this reference keeps the view alive until
  // the method returns.
  const auto keep = shared_from_this();
  if (auto d = delegate_.lock()) d->flowerAnimationDidFinished();
  removeFromSuperview();
}
