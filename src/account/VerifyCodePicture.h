#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/VerifyPictureSource.h"

namespace platform {
class Timer;
}
namespace platform::ui {
class ActivityIndicatorView;
class ImageView;
class Label;
}  // namespace platform::ui

// The picture code of a registration page: fetches a picture (the indicator turns meanwhile),
// shows it with the seconds left before it is renewed ("%d秒", from 60), and renews it every
// 60 s while its count-down runs (a repeating 1 s timer on the main loop). A failed fetch, or an
// answer without a code, stops the indicator and keeps the old picture and code. The owner
// stops the count-down when its page leaves (a fetch answered after that is dropped).
// Main thread only.
class VerifyCodePicture : public std::enable_shared_from_this<VerifyCodePicture> {
 public:
  static constexpr int kRenewSeconds = 60;

  static std::shared_ptr<VerifyCodePicture> make();
  ~VerifyCodePicture();
  VerifyCodePicture(const VerifyCodePicture&) = delete;
  VerifyCodePicture& operator=(const VerifyCodePicture&) = delete;

  // The views it drives (any may be null).
  void setViews(std::shared_ptr<platform::ui::ImageView> image,
                std::shared_ptr<platform::ui::ActivityIndicatorView> indicator,
                std::shared_ptr<platform::ui::Label> secondsLabel);
  // Told after each new picture (the phone page's popup has no other way to know).
  void setOnPicture(std::function<void()> onPicture) { onPicture_ = std::move(onPicture); }

  // Fetches a new picture from the picture address.
  void requestGetVerifyCookieData();
  // Stops the count-down: the timer goes, 60 seconds again, shown.
  void timerStop();
  // Leaving the page: the timer goes, and an answer still under way is dropped.
  void cleanOnBack();

  [[nodiscard]] const std::string& verifyCode() const { return verifyCode_; }
  [[nodiscard]] int interval() const { return interval_; }
  [[nodiscard]] bool isCounting() const;
  [[nodiscard]] int fetchCount() const { return fetches_; }

 private:
  VerifyCodePicture() = default;
  void pictureArrived(const std::optional<VerifyPicture>& picture, int generation);
  void tick();
  void showSeconds();
  void stopIndicator();

  std::shared_ptr<platform::ui::ImageView> image_;
  std::shared_ptr<platform::ui::ActivityIndicatorView> indicator_;
  std::shared_ptr<platform::ui::Label> secondsLabel_;
  std::function<void()> onPicture_;
  std::shared_ptr<platform::Timer> timer_;
  std::string verifyCode_;
  int interval_ = kRenewSeconds;
  int fetches_ = 0;
  int generation_ = 0;  // a fetch answered for an older generation is dropped
};
