/*
 * Shows scroll bars as ordinary subviews of the scroll view while it moves. Each update works out,
 * per axis, whether a bar is wanted and where it lies, then place() creates, moves or removes the
 * view. A removed bar is kept and used again.
 */
#include "platform/ui/ScrollIndicators.h"

#include <algorithm>

#include "platform/ui/ScrollView.h"

namespace platform::ui {

namespace {

constexpr Color kBarColor{0, 0, 0, 0.35};

std::shared_ptr<View> makeBar() {
  auto bar = std::make_shared<View>();
  bar->setBackgroundColor(kBarColor);
  bar->setCornerRadius(ScrollIndicators::kThickness / 2);
  bar->setUserInteractionEnabled(false);
  return bar;
}

// Where a bar runs along one axis: its start and length within the visible extent.
struct Span {
  double start;
  double length;
};

Span spanFor(double offset, double visible, double content) {
  const double track = visible - 2 * ScrollIndicators::kInset;
  const double length = std::clamp(track * visible / std::max(content, 1.0), ScrollIndicators::kMinimumLength, track);
  const double range = std::max(content - visible, 1.0);
  // With 100 visible of 400, the range is 300, so offset 150 puts the bar halfway along the free
  // track. Clamping holds it at the track's end when the offset runs past the content.
  const double fraction = std::clamp(offset / range, 0.0, 1.0);
  return {ScrollIndicators::kInset + (track - length) * fraction, length};
}

void place(std::shared_ptr<View>& bar, ScrollView& scroll, bool show, const Rect& frame) {
  if (!show) {
    if (bar) bar->removeFromSuperview();
    return;
  }
  if (!bar) bar = makeBar();
  bar->setFrame(frame);
  // A bar already in place is raised again, so subviews added since do not cover it.
  if (bar->superview().get() != &scroll)
    scroll.addSubview(bar);
  else
    scroll.bringSubviewToFront(bar.get());
}

}  // namespace

void ScrollIndicators::update(ScrollView& scroll, bool moving) {
  const Rect b = scroll.bounds();
  const Size c = scroll.contentSize();
  const bool showV = moving && scroll.showsVerticalScrollIndicator() && c.height > b.height();
  const bool showH = moving && scroll.showsHorizontalScrollIndicator() && c.width > b.width();
  Rect v, h;
  if (showV) {
    const Span s = spanFor(b.y(), b.height(), c.height);
    // The bounds origin is the scroll offset; adding it keeps the bar still on screen while the
    // content moves beneath.
    v = {b.maxX() - kInset - kThickness, b.y() + s.start, kThickness, s.length};
  }
  if (showH) {
    const Span s = spanFor(b.x(), b.width(), c.width);
    h = {b.x() + s.start, b.maxY() - kInset - kThickness, s.length, kThickness};
  }
  place(vertical_, scroll, showV, v);
  place(horizontal_, scroll, showH, h);
}

}  // namespace platform::ui
