/*
 * Shows a page position as dots and lets swipes change it. Both swipes pass through userTurnedTo,
 * which uses setCurrentPage for clamping and redrawing and then reports a real change. Drawing
 * takes its geometry from dotRects and needs no state of its own.
 */
#include "screens/PageControl.h"

#include <algorithm>

#include "platform/ui/Graphics.h"
#include "platform/ui/SwipeGestureRecognizer.h"

namespace ui = platform::ui;

PageControl::PageControl(Key, const ui::Rect& frame) : ui::View(frame) { setBackgroundColor(ui::Color::clear()); }

std::shared_ptr<PageControl> PageControl::withFrame(const ui::Rect& frame) {
  auto control = std::make_shared<PageControl>(Key{}, frame);
  // The actions find the control through the recognizer's view, so a recognizer that outlives
  // the control (kept by a touch) reaches nothing.
  const auto addSwipe = [&](ui::SwipeDirection direction, void (PageControl::*step)()) {
    auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
    swipe->setDirection(direction);
    swipe->addAction(control.get(), [step](ui::GestureRecognizer& recognizer) {
      if (const auto self = std::dynamic_pointer_cast<PageControl>(recognizer.view())) ((*self).*step)();
    });
    control->addGestureRecognizer(swipe);
  };
  addSwipe(ui::SwipeDirectionRight, &PageControl::swipedRight);
  addSwipe(ui::SwipeDirectionLeft, &PageControl::swipedLeft);
  return control;
}

int64_t PageControl::clampedPage(int64_t page) const {
  // The order matters: the upper limit is applied last and wins. With 3 pages, 5 becomes 2 and -4
  // becomes 0.
  page = std::max<int64_t>(page, 0);
  return std::min<int64_t>(page, numberOfPages_ - 1);
}

void PageControl::setCurrentPage(int64_t page) {
  currentPage_ = clampedPage(page);
  setNeedsDisplay();
}

void PageControl::setNumberOfPages(int64_t count) {
  numberOfPages_ = std::max<int64_t>(count, 0);
  // Shrinking from 5 pages to 2 moves page 4 to 1; a current page of -1 returns to 0 once there
  // are pages again.
  currentPage_ = clampedPage(currentPage_);
  setNeedsDisplay();
}

void PageControl::swipedLeft() { userTurnedTo(currentPage_ + 1); }

void PageControl::swipedRight() { userTurnedTo(currentPage_ - 1); }

void PageControl::userTurnedTo(int64_t page) {
  const int64_t before = currentPage_;
  setCurrentPage(page);
  // Comparing after the clamp keeps a swipe past the last page silent, since the page comes back
  // unchanged.
  if (currentPage_ == before || !onUserPageChange_) return;
  // A copy: the callback may replace itself.
  const auto changed = onUserPageChange_;
  changed(currentPage_);
}

std::vector<ui::Rect> PageControl::dotRects() const {
  std::vector<ui::Rect> dots;
  const int64_t n = numberOfPages_;
  if (n < 1) return dots;
  const ui::Rect b = bounds();
  // Three dots take 7 × 3 + 7 × 2 = 35 pt, so they start 17.5 pt left of the middle, at offsets 0,
  // 14 and 28.
  const double rowWidth = kDotDiameter * double(n) + (kDotPitch - kDotDiameter) * double(std::max<int64_t>(n - 1, 0));
  const double left = b.midX() - rowWidth / 2;
  for (int64_t i = 0; i < n; ++i) {
    dots.push_back({left + kDotPitch * double(i), b.midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter});
  }
  return dots;
}

void PageControl::draw(ui::GraphicsContext& context, const ui::Rect& /*dirty*/) {
  const auto dots = dotRects();
  for (std::size_t i = 0; i < dots.size(); ++i) {
    const bool current = static_cast<int64_t>(i) == currentPage_;
    context.fillPath(ui::Path::ellipse(dots[i]), current ? dotColorCurrentPage_ : dotColorOtherPage_);
  }
}
