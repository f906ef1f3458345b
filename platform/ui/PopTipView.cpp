/*
 * Places a bubble beside a target, draws it with its pointer as one outline, and fades it in and
 * out. Presentation computes the geometry in container coordinates, then stores it in the view's
 * own coordinates as bubble_ and tip_, which the outline, the shadow and the drawing all read.
 * Presenting and dismissing both advance generation_, so the end of an old fade cannot remove a
 * bubble that has been presented again.
 */
#include "platform/ui/PopTipView.h"

#include <algorithm>

#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/OverlayAnimation.h"

namespace platform::ui {

namespace {
constexpr char kPresentAnimationName[] = "popTipPresent";
constexpr char kTipDismissAnimationName[] = "popTipDismiss";
constexpr double kTipShadowOpacity = 0.5;
constexpr double kTipShadowRadius = 4;
constexpr Color kGradientLight{1, 1, 1, 0.15};  // over the upper half of the bubble
}  // namespace

PopTipView::PopTipView(std::shared_ptr<View> customView) : custom_(std::move(customView)) {
  // The view's area outside the rounded outline has to let the container show through.
  setOpaque(false);
  updateShadow();
}

PopTipView::~PopTipView() = default;

void PopTipView::setHasShadow(bool on) {
  hasShadow_ = on;
  updateShadow();
}

void PopTipView::setHasGradientBackground(bool on) {
  hasGradient_ = on;
  setNeedsDisplay();
}

void PopTipView::setBubbleCornerRadius(double radius) {
  cornerRadius_ = std::max(0.0, radius);
  setNeedsDisplay();
}

void PopTipView::setBubbleBorderWidth(double width) {
  borderWidth_ = std::max(0.0, width);
  setNeedsDisplay();
}

void PopTipView::setBubbleBorderColor(Color color) {
  borderColor_ = color;
  setNeedsDisplay();
}

void PopTipView::setBubbleColor(Color color) {
  bubbleColor_ = color;
  setNeedsDisplay();
}

void PopTipView::updateShadow() {
  setShadowOpacity(hasShadow_ ? kTipShadowOpacity : 0);
  setShadowRadius(kTipShadowRadius);
  setShadowOffset({0, 2});
  // Before the first presentation there is no bubble rectangle to build a path from, so presenting
  // calls this again.
  if (presented_) setShadowPath(bubblePath());
}

void PopTipView::presentPointingAtView(const std::shared_ptr<View>& target, const std::shared_ptr<View>& container,
                                       bool animated) {
  if (!target || !container) return;
  // Voids the completion of a fade-out still running, which would otherwise take the bubble away
  // again.
  ++generation_;
  const Rect area = container->bounds();
  const Rect t = target->convertRectTo(target->bounds(), container.get());
  // The content's own frame size decides the bubble's size. It is kept when the content is placed
  // below, so presenting again does not make the bubble grow.
  const Size content = custom_ ? custom_->frame().size : Size{};
  const Size size{content.width + 2 * cornerRadius_, content.height + 2 * cornerRadius_};

  direction_ = preferred_;
  if (direction_ == PointDirection::Any) {
    // With 100 by 40 content and radius 10 the bubble is 120 by 60. In a container starting at 0,
    // a target top at 80 leaves 80 - 2 - 12 - 60 = 6, so it fits above; a top at 70 leaves -4 and
    // the bubble goes below.
    const bool fitsAbove = t.minY() - kTopMargin - kPointerSize - size.height >= area.minY();
    direction_ = fitsAbove ? PointDirection::Down : PointDirection::Up;
  }
  const bool down = direction_ == PointDirection::Down;
  const Point tip{t.midX(), down ? t.minY() - kTopMargin : t.maxY() + kTopMargin};
  // std::clamp needs its upper bound no lower than its lower one. A bubble too wide for the
  // container therefore starts at the left padding and runs over on the right.
  const double maxX = std::max(area.minX() + kSidePadding, area.maxX() - kSidePadding - size.width);
  const double x = std::clamp(tip.x - size.width / 2, area.minX() + kSidePadding, maxX);
  const double y = down ? tip.y - kPointerSize - size.height : tip.y + kPointerSize;
  const Rect bubble{x, y, size.width, size.height};

  // The view: the whole container, or just the bubble and its pointer.
  const Rect pointerBox{tip.x - kPointerSize, down ? bubble.maxY() : tip.y, 2 * kPointerSize, kPointerSize};
  const Rect frame = dismissTapAnywhere_ ? area : bubble.united(pointerBox);
  setTransform(AffineTransform::identity());
  setFrame(frame);
  // The frame's origin is taken off because drawing works in the view's own coordinates. A bubble
  // at (2, 6) in a frame that starts there becomes (0, 0), and a tip at (30, 78) becomes (28, 72).
  bubble_ = bubble.offsetBy(-frame.minX(), -frame.minY());
  tip_ = {tip.x - frame.minX(), tip.y - frame.minY()};
  if (custom_) {
    custom_->setFrame({bubble_.minX() + cornerRadius_, bubble_.minY() + cornerRadius_, content.width, content.height});
    addSubview(custom_);
  }
  // Set after the geometry and before updateShadow, which builds the shadow path just for a
  // presented bubble.
  presented_ = true;
  updateShadow();
  setNeedsDisplay();
  container->addSubview(shared_from_this());
  if (animated) {
    // The starting alpha must apply at once, so that the fade runs from 0 even when the caller is
    // inside an animation.
    performWithoutAnimation([this] { setAlpha(0); });
    animate(
        {.name = kPresentAnimationName, .duration = kFadeSeconds, .curve = AnimationCurve::EaseOut, .completion = {}},
        [this] { setAlpha(1); });
  } else {
    performWithoutAnimation([this] { setAlpha(1); });
  }
}

void PopTipView::dismissAnimated(bool animated) {
  if (!presented_) return;
  // Cleared before the fade starts, so a second dismissal or another touch during it does nothing.
  presented_ = false;
  const unsigned generation = ++generation_;
  if (!animated) {
    removeFromSuperview();
    return;
  }
  animateThen<PopTipView>(
      std::static_pointer_cast<PopTipView>(shared_from_this()),
      {.name = kTipDismissAnimationName, .duration = kFadeSeconds, .curve = AnimationCurve::EaseIn, .completion = {}},
      [this] { setAlpha(0); },
      [generation](PopTipView& tip) {
        if (tip.generation_ == generation) tip.removeFromSuperview();  // not presented again meanwhile
      });
}

void PopTipView::touchesBegan(const TouchSet&, const Event&) {
  if (!presented_) return;
  auto keep = shared_from_this();  // the delegate may drop its handle
  // The dismissal starts before the delegate hears of it, so a delegate that presents the bubble
  // again gets a newer generation and the old fade leaves it in place.
  dismissAnimated(true);
  if (auto d = delegate()) d->popTipViewWasDismissedByUser(*this);
}

Path PopTipView::bubblePath() const {
  // The rounded bubble and the pointer as one outline, clockwise from the top left corner.
  const Rect b = bubble_;
  // Limited to half of each side, or opposite corners would overlap.
  const double r = std::min({cornerRadius_, b.size.width / 2, b.size.height / 2});
  const bool down = direction_ == PointDirection::Down;
  // The pointer's base stays on the straight part of the edge. When the bubble was pushed sideways
  // the tip keeps aiming at the target and the pointer leans.
  const double baseLeft = std::clamp(tip_.x - kPointerSize, b.minX() + r, b.maxX() - r);
  const double baseRight = std::clamp(tip_.x + kPointerSize, b.minX() + r, b.maxX() - r);
  Path p;
  p.moveTo({b.minX() + r, b.minY()});
  if (!down) {
    p.lineTo({baseLeft, b.minY()});
    p.lineTo(tip_);
    p.lineTo({baseRight, b.minY()});
  }
  p.lineTo({b.maxX() - r, b.minY()});
  p.quadTo({b.maxX(), b.minY()}, {b.maxX(), b.minY() + r});
  p.lineTo({b.maxX(), b.maxY() - r});
  p.quadTo({b.maxX(), b.maxY()}, {b.maxX() - r, b.maxY()});
  if (down) {
    p.lineTo({baseRight, b.maxY()});
    p.lineTo(tip_);
    p.lineTo({baseLeft, b.maxY()});
  }
  p.lineTo({b.minX() + r, b.maxY()});
  p.quadTo({b.minX(), b.maxY()}, {b.minX(), b.maxY() - r});
  p.lineTo({b.minX(), b.minY() + r});
  p.quadTo({b.minX(), b.minY()}, {b.minX() + r, b.minY()});
  p.close();
  return p;
}

void PopTipView::draw(GraphicsContext& context, const Rect&) {
  // During the fade-out presented_ is already false, yet bubble_ keeps its size and the bubble
  // must still be drawn.
  if (!presented_ && bubble_.size.width <= 0) return;
  const Path outline = bubblePath();
  context.fillPath(outline, bubbleColor_);
  if (hasGradient_) {
    context.save();
    // The gradient is filled as a plain rectangle, so the clip keeps it inside the rounded
    // corners; save and restore keep the clip off the border.
    context.clipToPath(outline);
    context.fillRect({bubble_.minX(), bubble_.minY(), bubble_.size.width, bubble_.size.height / 2}, kGradientLight);
    context.restore();
  }
  if (borderWidth_ > 0) context.strokePath(outline, borderColor_, borderWidth_);
}

}  // namespace platform::ui
