/*
 * Runs a waiting overlay whose panel is sized from its indicator and label. Property changes ask
 * for a new layout or drawing, and both take their geometry from panelRect. Showing and hiding
 * share showing_, which tells whether a hide has work to do, and generation_, which tells whether
 * a finished fade still belongs to the latest request. Animated, immediate and delayed hides all
 * end in finishHide, where the delegate is told.
 */
#include "platform/ui/ProgressHUD.h"

#include <algorithm>

#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/OverlayAnimation.h"
#include "platform/ui/Switch.h"

namespace platform::ui {

namespace {
constexpr char kDelayedHideName[] = "ui.progressHUD.hide";
constexpr char kHudShowAnimationName[] = "progressHUDShow";
constexpr char kHideAnimationName[] = "progressHUDHide";
}  // namespace

ProgressHUD::ProgressHUD(const Rect& frame) : View(frame) {
  setOpaque(false);
  setAlpha(0);  // invisible until shown
  setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::WhiteLarge);
  spinner->startAnimating();
  indicator_ = std::move(spinner);
  label_ = std::make_shared<Label>();
  label_->setFont(Font::boldSystemFont(16));
  label_->setTextColor(Color::white());
  label_->setTextAlignment(TextAlignment::Center);
  label_->setHidden(true);
}

void ProgressHUD::ensureContent() {
  // A view cannot adopt subviews inside its own constructor (it has no shared handle yet), so
  // the indicator and the label join the tree on first use.
  if (weak_from_this().expired()) return;
  // Index 0 puts the indicator behind the label. The superview checks let layout, show and the
  // setters call this repeatedly without moving views that are already in place.
  if (indicator_ && indicator_->superview().get() != this) insertSubviewAt(indicator_, 0);
  if (label_->superview().get() != this) addSubview(label_);
}

void ProgressHUD::didMoveToSuperview() { ensureContent(); }

// Delayed hides are queued with this overlay as their target, so they are withdrawn with it.
ProgressHUD::~ProgressHUD() { RunLoop::main().cancelPerforms(this); }

void ProgressHUD::setIndicator(std::shared_ptr<View> indicator) {
  // ensureContent adds views but removes none, so the old indicator has to leave here. Null is
  // accepted and leaves a panel with the label alone.
  if (indicator_) indicator_->removeFromSuperview();
  indicator_ = std::move(indicator);
  ensureContent();
  setNeedsLayout();
  setNeedsDisplay();
}

void ProgressHUD::setOpacity(double opacity) {
  opacity_ = std::clamp(opacity, 0.0, 1.0);
  setNeedsDisplay();
}

void ProgressHUD::setDrawsPanel(bool draws) {
  drawsPanel_ = draws;
  setNeedsDisplay();
}

void ProgressHUD::setPanelColor(Color color) {
  panelColor_ = color;
  setNeedsDisplay();
}

const std::string& ProgressHUD::labelText() const { return label_->text(); }

void ProgressHUD::setLabelText(std::string text) {
  // Tested before the move on the next line, after which `text` can no longer be relied on.
  label_->setHidden(text.empty());
  label_->setText(std::move(text));
  setNeedsLayout();
  setNeedsDisplay();
}

void ProgressHUD::setLabelFont(Font font) {
  label_->setFont(std::move(font));
  setNeedsLayout();
  setNeedsDisplay();
}

// In bounds of 320 by 480, a 40 by 40 indicator and a 100 by 20 label give a width of 100 + 40 =
// 140 and a height of 40 + 20 + 40 + 4 = 104, so the panel starts at (90, 188).
Rect ProgressHUD::panelRect() const {
  const Rect b = bounds();
  const Size indicatorSize = indicator_ ? indicator_->bounds().size : Size{};
  Size labelSize{};
  if (!label_->text().empty()) {
    // The label keeps to the overlay, less the panel's margins on both sides and a margin more.
    const double maxWidth = std::max(0.0, b.size.width - 4 * kMargin);
    labelSize = label_->sizeThatFits({maxWidth, b.size.height});
    labelSize.width = std::min(labelSize.width, maxWidth);
  }
  double width = std::max(indicatorSize.width, labelSize.width) + 2 * kMargin;
  double height = indicatorSize.height + labelSize.height + 2 * kMargin;
  // The gap counts when there are two things to separate.
  if (indicatorSize.height > 0 && labelSize.height > 0) height += kLabelGap;
  width = std::min(width, b.size.width);
  height = std::min(height, b.size.height);
  return {b.midX() - width / 2, b.midY() - height / 2, width, height};
}

void ProgressHUD::layoutSubviews() {
  ensureContent();
  const Rect panel = panelRect();
  double y = panel.minY() + kMargin;
  if (indicator_) {
    const Size s = indicator_->bounds().size;
    // Moved by its centre, so a caller's indicator keeps its own size.
    indicator_->setCenter({panel.midX(), y + s.height / 2});
    y += s.height + kLabelGap;
  }
  if (!label_->text().empty()) {
    // The same limit as in panelRect; change both together, or the label will not match the panel
    // drawn around it.
    const double maxWidth = std::max(0.0, bounds().size.width - 4 * kMargin);
    Size s = label_->sizeThatFits({maxWidth, bounds().size.height});
    s.width = std::min(s.width, maxWidth);
    label_->setFrame({panel.midX() - s.width / 2, y, s.width, s.height});
  }
}

void ProgressHUD::draw(GraphicsContext& context, const Rect&) {
  if (!drawsPanel_) return;
  context.fillPath(Path::roundedRect(panelRect(), kPanelCornerRadius), panelColor_.withAlpha(opacity_));
}

void ProgressHUD::show(bool animated) {
  // Advancing the count voids the completion of a hide still fading, so it cannot hide the overlay
  // after this show.
  ++generation_;
  showing_ = true;
  ensureContent();
  setHidden(false);
  // Pending layout is settled outside the animation block, so the fade changes the alpha and does
  // not slide the content into place.
  layoutIfNeeded();
  if (animated) {
    animate(
        {.name = kHudShowAnimationName, .duration = kFadeSeconds, .curve = AnimationCurve::EaseInOut, .completion = {}},
        [this] { setAlpha(1); });
  } else {
    performWithoutAnimation([this] { setAlpha(1); });
  }
}

void ProgressHUD::hide(bool animated) {
  // A repeated hide stops here, which keeps the delegate to one call per hide.
  if (!showing_) return;
  showing_ = false;
  const unsigned generation = ++generation_;
  if (!animated) {
    performWithoutAnimation([this] { setAlpha(0); });
    // Without animation the delegate is called before hide returns.
    finishHide();
    return;
  }
  // Finished or cut short, the hide is over; a show that came in between wins.
  animateThen<ProgressHUD>(
      std::static_pointer_cast<ProgressHUD>(shared_from_this()),
      {.name = kHideAnimationName, .duration = kFadeSeconds, .curve = AnimationCurve::EaseInOut, .completion = {}},
      [this] { setAlpha(0); },
      [generation](ProgressHUD& hud) {
        // A show, or a show and another hide, since this fade began has changed the count, and
        // then this completion does nothing.
        if (hud.generation_ == generation) hud.finishHide();
      });
}

void ProgressHUD::hide(bool animated, double delaySeconds) {
  // shared_from_this throws when no shared_ptr owns the overlay, so this cannot be called on one
  // built on the stack.
  auto self = std::static_pointer_cast<ProgressHUD>(shared_from_this());
  // The delayed call goes through the plain hide, so its showing_ check applies when the delay
  // ends, not when the call is queued.
  RunLoop::main().performAfterDelay(self, kDelayedHideName, seconds(delaySeconds),
                                    [animated](ProgressHUD& hud) { hud.hide(animated); });
}

void ProgressHUD::finishHide() {
  // Hidden before the delegate is told, so a delegate that shows the overlay again from its
  // callback is not overruled afterwards.
  setHidden(true);
  // The delegate may drop its last handle to the overlay: keep it alive for the call.
  auto keep = shared_from_this();
  if (auto d = delegate()) d->hudWasHidden(*this);
}

}  // namespace platform::ui
