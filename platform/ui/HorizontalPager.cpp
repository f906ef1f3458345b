/*
 * Keeps the content size at page count times width and works out the current page from the scroll
 * offset, so no page index is stored that could drift from it. Turns step from that page and go
 * through turnToPage().
 */
#include "platform/ui/HorizontalPager.h"

#include <algorithm>

namespace platform::ui {

HorizontalPager::HorizontalPager() { setPagingEnabled(true); }

HorizontalPager::HorizontalPager(const Rect& frame) : ScrollView(frame) { setPagingEnabled(true); }

void HorizontalPager::setNumberOfPages(int count) {
  pages_ = std::max(0, count);
  setContentSize({bounds().width() * pages_, bounds().height()});
}

// Page width follows the view, so the content size is derived again on layout.
void HorizontalPager::layoutSubviews() { setNumberOfPages(pages_); }

int HorizontalPager::currentPage() const {
  const double w = bounds().width();
  // At width 320, offset 300 is still page 0 and 640 is page 2; negative offsets give 0.
  return w > 0 ? std::max(0, static_cast<int>(contentOffset().x / w)) : 0;
}

void HorizontalPager::turnToPage(int page, bool animated) {
  if (pages_ == 0) return;
  page = std::clamp(page, 0, pages_ - 1);
  setContentOffset({page * bounds().width(), contentOffset().y}, animated);
}

void HorizontalPager::turnForward(bool animated, bool wrap) {
  const int next = currentPage() + 1;
  if (next < pages_)
    turnToPage(next, animated);
  else if (wrap)
    turnToPage(0, animated);
}

void HorizontalPager::turnBackward(bool animated, bool wrap) {
  const int previous = currentPage() - 1;
  if (previous >= 0)
    turnToPage(previous, animated);
  else if (wrap)
    turnToPage(pages_ - 1, animated);
}

}  // namespace platform::ui
