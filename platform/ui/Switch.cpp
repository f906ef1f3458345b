/*
 * Draws a two-state switch and a spinning activity indicator from plain paths. Changes to the
 * switch's state or colours store the value and ask for a redraw, and a completed touch flips the
 * state and returns the value-changed event. The indicator draws a fixed wheel of spokes; its
 * turning comes from a rotation animation, added on start and removed on stop.
 */
#include "platform/ui/Switch.h"

#include <cmath>
#include <numbers>

#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

Switch::Switch() : Switch(Rect{}) {}

// The given size is ignored: a switch takes its origin from the frame and its size from kSize.
Switch::Switch(const Rect& frame) : Control(Rect{frame.origin, kSize}) { setOpaque(false); }

void Switch::setOn(bool on, bool) {
  on_ = on;
  setNeedsDisplay();
}

void Switch::setColor(Color& slot, Color color) {
  slot = color;
  setNeedsDisplay();
}

void Switch::setOnTintColor(Color color) { setColor(onTint_, color); }
void Switch::setTintColor(Color color) { setColor(tint_, color); }
void Switch::setThumbTintColor(Color color) { setColor(thumbTint_, color); }
void Switch::setActiveColor(Color color) { setColor(active_, color); }
void Switch::setInactiveColor(Color color) { setColor(inactive_, color); }
void Switch::setThumbShadowColor(Color color) { setColor(shadow_, color); }

unsigned Switch::willSendTouchUpInside() {
  // setOn reports no event itself, so a change made in code is silent.
  setOn(!on_, true);
  return ControlEventValueChanged;
}

void Switch::draw(GraphicsContext& g, const Rect&) {
  const Rect b = bounds();
  const double r = b.height() / 2;
  // A disabled switch shows its colours at half strength.
  const double fade = isEnabled() ? 1 : 0.5;
  // Scales the colour's own alpha, so a translucent colour stays translucent in proportion.
  auto faded = [fade](Color c) { return c.withAlpha(c.a * fade); };
  const Path track = Path::roundedRect(b, r);
  if (on_) {
    g.fillPath(track, faded(onTint_));
  } else {
    g.fillPath(track, faded(isHighlighted() ? active_ : inactive_));
    // Inset by half the line width, so the 1.5-point outline stays inside the bounds.
    g.strokePath(Path::roundedRect(b.insetBy(0.75, 0.75), r - 0.75), faded(tint_), 1.5);
  }
  // Leaves 2 points around the thumb at its end of the track: a height of 28 gives a thumb of 24.
  const double knob = b.height() - 4;
  const double x = on_ ? b.maxX() - 2 - knob : b.x() + 2;
  const Rect thumb{x, b.y() + 2, knob, knob};
  // The shadow falls below the thumb and fades out over two rings.
  g.fillPath(Path::ellipse(thumb.offsetBy(0, 1.5).insetBy(-1, -1)), faded(shadow_.withAlpha(shadow_.a * 0.15)));
  g.fillPath(Path::ellipse(thumb.offsetBy(0, 1)), faded(shadow_.withAlpha(shadow_.a * 0.3)));
  g.fillPath(Path::ellipse(thumb), faded(thumbTint_));
  g.strokePath(Path::ellipse(thumb), faded(shadow_.withAlpha(shadow_.a * 0.4)), 0.5);
}

// ---- ActivityIndicatorView ---------------------------------------------------------------------

namespace {

Color defaultColor(ActivityIndicatorView::Style s) {
  return s == ActivityIndicatorView::Style::Gray ? Color::gray() : Color::white();
}

Size sizeFor(ActivityIndicatorView::Style s) {
  return s == ActivityIndicatorView::Style::WhiteLarge ? Size{37, 37} : Size{20, 20};
}

constexpr int kSpokes = 12;

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : View(Rect{{0, 0}, sizeFor(style)}), style_(style), color_(defaultColor(style)) {
  setUserInteractionEnabled(false);
  setOpaque(false);
  setHidden(true);
}

void ActivityIndicatorView::setStyle(Style style) {
  style_ = style;
  // Replaces a colour given earlier through setColor, so a custom colour has to be set after the
  // style.
  color_ = defaultColor(style);
  setNeedsDisplay();
}

void ActivityIndicatorView::setColor(Color color) {
  color_ = color;
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // A spinning indicator stays visible; the new setting then takes effect in stopAnimating.
  if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
  // Starting twice keeps the running spin instead of beginning it again.
  if (animating_) return;
  animating_ = true;
  setHidden(false);
  // Twelve steps of a twelfth of a turn each second.
  auto spin = std::make_shared<KeyframeAnimation>(keypath::kTransformRotation);
  spin->calculationMode = KeyframeAnimation::CalculationMode::Discrete;
  for (int i = 0; i < kSpokes; ++i) {
    // Each step equals the gap between two spokes, so the spokes land in the same places: step 3
    // is a quarter turn, reached at 0.25 seconds.
    spin->values.push_back(2 * std::numbers::pi * i / kSpokes);
    spin->keyTimes.push_back(double(i) / kSpokes);
  }
  spin->duration = 1;
  spin->repeatCount = INFINITY;
  addAnimation(std::move(spin), kSpinAnimationKey);
}

void ActivityIndicatorView::stopAnimating() {
  if (!animating_) return;
  animating_ = false;
  removeAnimation(kSpinAnimationKey);
  if (hidesWhenStopped_) setHidden(true);
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return sizeFor(style_); }

void ActivityIndicatorView::draw(GraphicsContext& g, const Rect&) {
  const Rect b = bounds();
  const double r = std::min(b.width(), b.height()) / 2;
  const Point c = b.center();
  for (int i = 0; i < kSpokes; ++i) {
    const double angle = 2 * std::numbers::pi * i / kSpokes;
    // Angle 0 points up and grows clockwise, since y runs downwards: spoke 3 has dx 1 and dy 0.
    const double dx = std::sin(angle), dy = -std::cos(angle);
    Path spoke;
    spoke.moveTo({c.x + dx * r * 0.45, c.y + dy * r * 0.45});
    spoke.lineTo({c.x + dx * r * 0.9, c.y + dy * r * 0.9});
    // The leading spoke is solid, those behind it fade.
    const double alpha = 1.0 - 0.7 * double(i) / kSpokes;
    g.strokePath(spoke, color_.withAlpha(color_.a * alpha), r * 0.18);
  }
}

}  // namespace platform::ui
