/*
 * Runs a loop of fetching, showing and counting: requestGetVerifyCookieData() asks for a picture,
 * pictureArrived() takes the answer and starts the timer if none runs, and tick() asks again when
 * the seconds run out. Counting starts with the first picture that arrives, not with the first
 * request. The callbacks hold the object weakly, so neither a fetch nor the timer keeps it alive.
 */
#include "account/VerifyCodePicture.h"

#include "platform/MainThread.h"
#include "platform/Timer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"

namespace {
constexpr double kTickSeconds = 1;
}

std::shared_ptr<VerifyCodePicture> VerifyCodePicture::make() {
  return std::shared_ptr<VerifyCodePicture>(new VerifyCodePicture());
}

VerifyCodePicture::~VerifyCodePicture() {
  if (timer_) timer_->invalidate();
}

void VerifyCodePicture::setViews(std::shared_ptr<platform::ui::ImageView> image,
                                 std::shared_ptr<platform::ui::ActivityIndicatorView> indicator,
                                 std::shared_ptr<platform::ui::Label> secondsLabel) {
  image_ = std::move(image);
  indicator_ = std::move(indicator);
  secondsLabel_ = std::move(secondsLabel);
}

void VerifyCodePicture::requestGetVerifyCookieData() {
  KUV_ASSERT_MAIN_THREAD();
  if (indicator_) {
    indicator_->stopAnimating();
    indicator_->startAnimating();
  }
  ++fetches_;
  // The generation is copied now and compared in pictureArrived(). If cleanOnBack() raises it from
  // 0 to 1 meanwhile, the answer carrying 0 is dropped.
  const int generation = generation_;
  const std::weak_ptr<VerifyCodePicture> weak = weak_from_this();
  VerifyPictureSource::shared()->fetch(VerifyPictureSource::pictureUrl(),
                                       [weak, generation](const std::optional<VerifyPicture>& picture) {
                                         if (const auto self = weak.lock()) self->pictureArrived(picture, generation);
                                       });
}

void VerifyCodePicture::pictureArrived(const std::optional<VerifyPicture>& picture, int generation) {
  KUV_ASSERT_MAIN_THREAD();
  if (generation != generation_) return;
  stopIndicator();
  if (!picture) return;
  verifyCode_ = picture->code;
  if (image_) image_->setImage(picture->image);
  interval_ = kRenewSeconds;
  showSeconds();
  // A renewal finds the timer still running and only resets the seconds; a second timer would
  // count two down per second.
  if (!isCounting()) {
    const std::weak_ptr<VerifyCodePicture> weak = weak_from_this();
    timer_ = platform::Timer::scheduledTimer(platform::seconds(kTickSeconds), true, [weak] {
      if (const auto self = weak.lock()) self->tick();
    });
  }
  // Told last, so the listener already reads the new code and 60 seconds.
  if (onPicture_) onPicture_();
}

void VerifyCodePicture::tick() {
  --interval_;
  showSeconds();
  // At 1 the tick shows 0, sets 60 unshown and fetches. If that fetch fails, the next tick shows
  // 59 and the next try comes after another full count.
  if (interval_ <= 0) {
    interval_ = kRenewSeconds;
    requestGetVerifyCookieData();
  }
}

void VerifyCodePicture::timerStop() {
  if (!timer_) return;
  timer_->invalidate();
  timer_ = nullptr;
  interval_ = kRenewSeconds;
  showSeconds();
}

void VerifyCodePicture::cleanOnBack() {
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
  ++generation_;
  stopIndicator();
}

bool VerifyCodePicture::isCounting() const { return timer_ && timer_->isValid(); }

void VerifyCodePicture::showSeconds() {
  if (secondsLabel_) secondsLabel_->setText(std::to_string(interval_) + "秒");
}

void VerifyCodePicture::stopIndicator() {
  if (indicator_) indicator_->stopAnimating();
}
