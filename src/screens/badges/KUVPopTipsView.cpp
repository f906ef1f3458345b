/*
 * Shows a one-line text bubble at a point and takes it away after a delay or at a touch.
 * initWithContent sets a provisional square standing on the point; showInView fits it to the text
 * and the parent, adds it and starts the timer, whose end calls removeView for the fade. The
 * fitting works from the provisional frame and adds a label, so showInView is meant to be called
 * once per bubble.
 */
#include "screens/badges/KUVPopTipsView.h"

#include <algorithm>

#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {
// Side of the provisional square; adaptWithContent uses it again to find the point from the frame.
constexpr double kStartSize = 32;
constexpr double kPadding = 5;
constexpr double kLineHeight = 24;
constexpr char kRemoveName[] = "KUVPopTipsViewRemove";
}  // namespace

std::shared_ptr<KUVPopTipsView> KUVPopTipsView::initWithContent(const std::string& content, const ui::Rect& aboveRect) {
  auto tips = std::make_shared<KUVPopTipsView>(content);
  // Single precision, as the bubble's origin is kept.
  const double x = static_cast<float>(aboveRect.origin.x);
  const double y = static_cast<float>(aboveRect.origin.y);
  tips->setFrame({x, y - kStartSize, kStartSize, kStartSize});
  tips->setBackgroundColor(ui::Color::clear());
  tips->bkImageView_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 23, 20});
  tips->bkImageView_->setImage(ui::Image::named("personal_ident_tips_bk@2x.png"));
  tips->addSubview(tips->bkImageView_);
  return tips;
}

void KUVPopTipsView::adaptWithContent(const ui::View& parent) {
  const ui::Font font = ui::Font::systemFont(kFontSize);
  // Unbounded in width, one line of at most 24 pt.
  ui::Size measured = ui::measureLine(content_, font);
  // With the cap, text and padding take at most 5 + 24 + 5 = 34 pt of the 35 pt height.
  measured.height = std::min(measured.height, kLineHeight);
  const double w = std::min(measured.width, kMaxTextWidth);
  const double bw = static_cast<float>(w + 2 * kPadding);
  bkImageView_->setFrame({0, 0, bw, kHeight});
  ui::Rect frame = this->frame();
  const auto picture = ui::Image::named("personal_ident_tips_bk.png");
  if (frame.origin.x + bw <= parent.bounds().width()) {
    if (picture) bkImageView_->setImage(picture->resizable({9, 14, 9, 14}));
  } else {
    // The right edge moves to 32 pt past the point. In a parent 320 wide, a 60 pt bubble at x 280
    // would end at 340, so x becomes 280 + 32 - 60 = 252 and it ends at 312.
    if (picture) bkImageView_->setImage(picture->resizable({9, 6, 9, 16}));
    frame.origin.x = frame.origin.x + kStartSize - bw;
  }
  // Keeps the bottom edge on the point: for y 100 the square began at 68, and 68 + 32 - 35 = 65
  // plus the height of 35 is 100 again.
  setFrame({frame.origin.x, frame.origin.y + kStartSize - kHeight, bw, kHeight});
  label_ = std::make_shared<ui::Label>(ui::Rect{kPadding, kPadding, w, measured.height});
  label_->setText(content_);
  label_->setFont(font);
  label_->setTextColor(ui::Color::white());
  addSubview(label_);
}

void KUVPopTipsView::showInView(const std::shared_ptr<ui::View>& parent, float seconds) {
  if (!parent) return;
  adaptWithContent(*parent);
  parent->addSubview(shared_from_this());
  // A touch does not cancel this timer, so removeView may run on a bubble that has already left
  // its parent.
  platform::RunLoop::main().performAfterDelay(std::static_pointer_cast<KUVPopTipsView>(shared_from_this()), kRemoveName,
                                              platform::seconds(seconds),
                                              [](KUVPopTipsView& self) { self.removeView(); });
}

void KUVPopTipsView::removeView() {
  setAlpha(1);
  // Held weakly so that a waiting completion does not keep the bubble alive.
  const std::weak_ptr<KUVPopTipsView> weak = std::static_pointer_cast<KUVPopTipsView>(shared_from_this());
  ui::AnimationParams fade;
  fade.name = kRemoveName;
  fade.duration = kFadeSeconds;
  // The flag is ignored: the bubble is removed whichever value the animation reports.
  fade.completion = [weak](bool) {
    if (const auto self = weak.lock()) self->removeFromSuperview();
  };
  ui::animate(fade, [this] { setAlpha(0); });
}

void KUVPopTipsView::touchesBegan(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) {
  removeFromSuperview();
}
