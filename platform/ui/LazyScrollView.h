#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/ui/ScrollView.h"

namespace platform::ui {

class LazyScrollView;
class ViewController;

// What the lazily paged view tells its owner. Held weakly.
class LazyScrollViewDelegate {
 public:
  virtual ~LazyScrollViewDelegate() = default;
  // The user moved the content (a drag, or the deceleration after it): the content offset, the
  // visible origin. Offsets set in code and the view's own moves are not reported.
  virtual void lazyScrollViewDidScroll(LazyScrollView& /*view*/, Point /*visibleOrigin*/) {}
  // A user's drag came to rest; `pageIndex` is the page now current.
  virtual void lazyScrollViewDidEndDecelerating(LazyScrollView& /*view*/, std::size_t /*pageIndex*/) {}
};

enum class LazyScrollDirection { Horizontal, Vertical };
enum class PageTransition { Automatic, Forward, Backward };

// A paged view of a ring (or a row) of pages, each the view of a controller that a page
// provider makes on first need. Only the current page and its neighbours are in the view, at
// one, two and three page sizes along the scrolling axis; the current page rests at two page
// sizes (640 points for 320-point pages), and the view returns there after every change of
// page, so a drag can always go either way. With circular scrolling the page after the last
// is the first; without it the view does not come to rest beyond either end. With two pages on
// a ring the other page shows on whichever side the user drags to.
//
// Pages change by the user's drag (reported with lazyScrollViewDidEndDecelerating) or in code
// (setPage, moveByPages; not reported). Main thread only.
class LazyScrollView : public ScrollView {
 public:
  using PageProvider = std::function<std::shared_ptr<ViewController>(std::size_t index)>;

  LazyScrollView();
  explicit LazyScrollView(const Rect& frame);

  void setDataSource(PageProvider provider) { provider_ = std::move(provider); }
  void setControlDelegate(std::weak_ptr<LazyScrollViewDelegate> delegate) { control_ = std::move(delegate); }

  LazyScrollDirection direction() const { return direction_; }
  void setDirection(LazyScrollDirection direction);
  bool enableCircularScroll() const { return circular_; }
  void setEnableCircularScroll(bool circular);

  std::size_t numberOfPages() const { return pages_; }
  // Shows the current page (kept when still in range, else the first) and its neighbours,
  // asking the provider for those not made yet.
  void setNumberOfPages(std::size_t count);
  std::size_t currentPage() const { return current_; }

  // To `page`; Automatic takes the shorter way round.
  void setPage(std::size_t page, bool animated, PageTransition transition = PageTransition::Automatic);
  // By `count` pages (negative: backward), wrapped into the ring (or clamped to the row).
  void moveByPages(long count, bool animated);
  // `from` + `add`, wrapped into 0 … numberOfPages − 1.
  std::size_t pageIndexByAdding(long add, std::size_t from) const;
  // A point with `value` on the scrolling axis and 0 on the other.
  Point createPoint(double value) const;
  // The page size along the scrolling axis (the view's width or height).
  double pageSize() const;

  // The controller of a page, when the provider has made it.
  std::shared_ptr<ViewController> controllerAtIndex(std::size_t index) const;

  void layoutSubviews() override;

 protected:
  void contentOffsetDidChange() override;
  void willEndDraggingHook(Point velocityPerMs, Point& target) override;
  void didEndDeceleratingHook() override;
  void didEndScrollingAnimationHook() override;

 private:
  void init();
  double axis(Point p) const;
  std::shared_ptr<ViewController> pageController(std::size_t index);
  // The page in the slot `side` (−1, 0, +1) of the current one, if any.
  std::optional<std::size_t> pageInSlot(int side) const;
  // Puts the pages' views in their slots and the content at the resting offset, unreported.
  void recentre();
  void placePages();
  void moveToPage(std::size_t page, int side, bool animated);

  PageProvider provider_;
  std::weak_ptr<LazyScrollViewDelegate> control_;
  LazyScrollDirection direction_ = LazyScrollDirection::Horizontal;
  bool circular_ = false;
  std::size_t pages_ = 0;
  std::size_t current_ = 0;
  int twoPageSide_ = 1;                                // where the other page of a two-page ring shows
  std::optional<std::pair<int, std::size_t>> moving_;  // a move in code: slot side and page
  std::map<std::size_t, std::shared_ptr<ViewController>> controllers_;
  bool recentring_ = false;
};

}  // namespace platform::ui
