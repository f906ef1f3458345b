#pragma once

#include "platform/ui/ScrollView.h"

namespace platform::ui {

// A paging scroll view of pages side by side, each as wide as the view. The page is the
// horizontal offset divided by the width, truncated; turns in code go forward or backward,
// animated or not, and wrap around at either end when asked. Main thread only.
class HorizontalPager : public ScrollView {
 public:
  HorizontalPager();
  explicit HorizontalPager(const Rect& frame);

  int numberOfPages() const { return pages_; }
  // The content becomes `count` widths wide (negative counts are 0).
  void setNumberOfPages(int count);
  // offset.x ÷ width, truncated (0 for a view without width).
  int currentPage() const;
  // To the page (clamped to the pages there are).
  void turnToPage(int page, bool animated);
  // One page on; past the last page: to the first when `wrap`, else nowhere.
  void turnForward(bool animated, bool wrap);
  // One page back; before the first: to the last when `wrap`, else nowhere.
  void turnBackward(bool animated, bool wrap);

  void layoutSubviews() override;

 private:
  int pages_ = 0;
};

}  // namespace platform::ui
