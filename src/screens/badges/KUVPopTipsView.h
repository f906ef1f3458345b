#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

// The tip bubble over a tapped badge: the text in the system font of 14 pt on a stretched
// bubble picture, at most 160 pt wide and one line; its bottom edge at the given point. Near the
// parent's right edge it grows to the left of the point. It fades out over 1 s after the given
// time, or goes at once when touched. Main thread only.
class KUVPopTipsView : public platform::ui::View {
 public:
  static constexpr double kMaxTextWidth = 160;
  static constexpr double kHeight = 35;
  static constexpr double kFontSize = 14;
  static constexpr double kFadeSeconds = 1.0;

  // Only the rectangle's origin is used.
  static std::shared_ptr<KUVPopTipsView> initWithContent(const std::string& content,
                                                         const platform::ui::Rect& aboveRect);
  explicit KUVPopTipsView(std::string content) : content_(std::move(content)) {}
  std::string className() const override { return "KUVPopTipsView"; }

  // Fits the bubble to its text inside `parent`, adds it there and removes it `seconds` later.
  void showInView(const std::shared_ptr<platform::ui::View>& parent, float seconds);
  void removeView();
  void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

  [[nodiscard]] const std::string& content() const { return content_; }
  [[nodiscard]] std::shared_ptr<platform::ui::ImageView> bkImageView() const { return bkImageView_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> label() const { return label_; }

 private:
  void adaptWithContent(const platform::ui::View& parent);
  std::string content_;
  std::shared_ptr<platform::ui::ImageView> bkImageView_;
  std::shared_ptr<platform::ui::Label> label_;
};
