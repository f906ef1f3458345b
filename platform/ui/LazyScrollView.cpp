/*
 * Pages through view controllers with at most three of their views in place: the current page in
 * the middle slot and a neighbour on either side. A drag or an animated move shifts the offset by
 * one slot; when it ends, current_ takes the page reached and recentre() returns the offset to the
 * middle, so the content size does not depend on the page count. pageInSlot() decides which page a
 * slot shows, and moving_ overrides it during a move in code. After a change to current_, moving_
 * or twoPageSide_, placePages() has to run to bring the views in line.
 */
#include "platform/ui/LazyScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ViewController.h"

namespace platform::ui {

namespace {
// Slots at one, two and three page sizes; two more sizes of room for the drag to run on.
constexpr double kSlotCount = 5;
// With pages 320 wide, the content is 1600 wide, the offset rests at 640 and the neighbours sit at
// 320 and 960.
constexpr double kRestingSlot = 2;
}  // namespace

LazyScrollView::LazyScrollView() { init(); }

LazyScrollView::LazyScrollView(const Rect& frame) : ScrollView(frame) { init(); }

void LazyScrollView::init() {
  setPagingEnabled(true);
  setShowsHorizontalScrollIndicator(false);
  setShowsVerticalScrollIndicator(false);
  recentre();
}

double LazyScrollView::axis(Point p) const { return direction_ == LazyScrollDirection::Horizontal ? p.x : p.y; }

double LazyScrollView::pageSize() const {
  return direction_ == LazyScrollDirection::Horizontal ? bounds().width() : bounds().height();
}

Point LazyScrollView::createPoint(double value) const {
  return direction_ == LazyScrollDirection::Horizontal ? Point{value, 0} : Point{0, value};
}

void LazyScrollView::setDirection(LazyScrollDirection direction) {
  direction_ = direction;
  recentre();
}

void LazyScrollView::setEnableCircularScroll(bool circular) {
  circular_ = circular;
  recentre();
}

void LazyScrollView::setNumberOfPages(std::size_t count) {
  pages_ = count;
  // An index past the new end falls back to the first page. Controllers already made stay in
  // controllers_.
  if (current_ >= pages_) current_ = 0;
  recentre();
}

std::size_t LazyScrollView::pageIndexByAdding(long add, std::size_t from) const {
  if (pages_ == 0) return 0;
  const long n = static_cast<long>(pages_);
  // The remainder keeps the sign of the dividend, so n is added before the second one: from page 0
  // by -1 in 5 pages gives (-1 + 5) % 5 = 4.
  return static_cast<std::size_t>(((static_cast<long>(from) + add) % n + n) % n);
}

std::optional<std::size_t> LazyScrollView::pageInSlot(int side) const {
  if (pages_ == 0) return std::nullopt;
  // Comes first because the target of a move can be far from current_ and still has to fill the
  // adjacent slot.
  if (moving_ && moving_->first == side) return moving_->second;
  if (side == 0) return current_;
  if (pages_ == 1) return std::nullopt;
  const long target = static_cast<long>(current_) + side;
  if (!circular_ && (target < 0 || target >= static_cast<long>(pages_))) return std::nullopt;
  if (pages_ == 2 && circular_ && side != twoPageSide_) return std::nullopt;  // one view, one place
  return pageIndexByAdding(side, current_);
}

std::shared_ptr<ViewController> LazyScrollView::controllerAtIndex(std::size_t index) const {
  auto it = controllers_.find(index);
  return it == controllers_.end() ? nullptr : it->second;
}

std::shared_ptr<ViewController> LazyScrollView::pageController(std::size_t index) {
  if (auto made = controllerAtIndex(index)) return made;
  if (!provider_) return nullptr;
  auto controller = provider_(index);
  // A null answer is not stored, so the provider is asked again the next time this page is placed.
  if (controller) controllers_[index] = controller;
  return controller;
}

void LazyScrollView::placePages() {
  const double s = pageSize();
  const Size size = bounds().size;
  std::vector<View*> placed;
  for (int side : {-1, 0, 1}) {
    const auto page = pageInSlot(side);
    if (!page) continue;
    auto controller = pageController(*page);
    if (!controller) continue;
    auto view = controller->view();
    const Point origin = createPoint((kRestingSlot + side) * s);
    view->setFrame({origin, size});
    if (view->superview().get() != this) addSubview(view);
    placed.push_back(view.get());
  }
  // Views of pages that left the slots leave the view (their controllers stay made).
  for (const auto& [index, controller] : controllers_) {
    // Skipping these keeps the clean-up from calling view() on a controller that has no view yet.
    if (!controller->isViewLoaded()) continue;
    auto view = controller->view();
    if (view->superview().get() == this && std::find(placed.begin(), placed.end(), view.get()) == placed.end()) {
      view->removeFromSuperview();
    }
  }
}

void LazyScrollView::recentre() {
  const double s = pageSize();
  const Size size = bounds().size;
  setContentSize(direction_ == LazyScrollDirection::Horizontal ? Size{s * kSlotCount, size.height}
                                                               : Size{size.width, s * kSlotCount});
  // The flag makes contentOffsetDidChange() ignore this jump; otherwise one made during a drag or
  // deceleration would reach the delegate as scrolling.
  recentring_ = true;
  applyOffset(createPoint(kRestingSlot * s));
  recentring_ = false;
  placePages();
}

void LazyScrollView::layoutSubviews() { recentre(); }

void LazyScrollView::contentOffsetDidChange() {
  if (recentring_ || !(isDragging() || isDecelerating())) return;
  const double rest = kRestingSlot * pageSize();
  if (pages_ == 2 && circular_) {
    // With two circular pages the other page has one view for both sides, so it moves to the side
    // being uncovered: before the current page when the offset is below rest, after it otherwise.
    const int side = axis(contentOffset()) < rest ? -1 : 1;
    if (side != twoPageSide_) {
      twoPageSide_ = side;
      placePages();
    }
  }
  if (auto d = control_.lock()) d->lazyScrollViewDidScroll(*this, contentOffset());
}

void LazyScrollView::willEndDraggingHook(Point /*velocityPerMs*/, Point& target) {
  // One page at most per drag, and never onto an empty slot.
  const double s = pageSize();
  if (s <= 0) return;
  const double rest = kRestingSlot * s;
  // With s = 320 and rest = 640, a target of 1500 is cut to 960, which is side 1. On the last page
  // without circular scrolling that slot is empty, so t goes back to 640.
  double t = std::clamp(axis(target), rest - s, rest + s);
  const int side = static_cast<int>(std::lround((t - rest) / s));
  if (side != 0 && !pageInSlot(side)) t = rest;
  if (std::lround((t - rest) / s) == 0 && moving_) {  // a move in code that this drag undid
    // Cleared before placePages(), or pageInSlot() would still give the abandoned target for its
    // slot.
    moving_.reset();
    placePages();
  }
  target = direction_ == LazyScrollDirection::Horizontal ? Point{t, target.y} : Point{target.x, t};
}

void LazyScrollView::didEndDeceleratingHook() {
  const double s = pageSize();
  if (s <= 0) return;
  const int side = static_cast<int>(std::lround(axis(contentOffset()) / s - kRestingSlot));
  if (side != 0) {
    // Read while moving_ is still set: if a drag ended on the slot of a move in code, the page
    // there is the move's target, not the plain neighbour.
    if (const auto page = pageInSlot(side)) current_ = *page;
  }
  moving_.reset();  // a drag may have taken over a move in code
  recentre();
  if (auto d = control_.lock()) d->lazyScrollViewDidEndDecelerating(*this, current_);
}

void LazyScrollView::didEndScrollingAnimationHook() {
  if (!moving_) return;
  // Only now does the target become current. recentre() then places it in the middle slot and
  // moves the offset there too, so the same page stays in sight.
  current_ = moving_->second;
  moving_.reset();
  recentre();
}

void LazyScrollView::moveToPage(std::size_t page, int side, bool animated) {
  if (page >= pages_) return;
  // The current page needs no slide, so it is treated like a jump and simply recentred.
  if (!animated || page == current_) {
    stopMoving();
    moving_.reset();
    current_ = page;
    recentre();
    return;
  }
  // Set before placePages() so that the target is looked up for its slot before the animation
  // starts. current_ stays the old page until the animation ends.
  moving_ = std::make_pair(side, page);
  placePages();
  setContentOffset(createPoint((kRestingSlot + side) * pageSize()), true);
}

void LazyScrollView::setPage(std::size_t page, bool animated, PageTransition transition) {
  if (page >= pages_) return;
  int side = 1;
  if (transition == PageTransition::Backward)
    side = -1;
  else if (transition == PageTransition::Automatic) {
    // The steps forward with wrapping: from page 4 to page 1 of 5 is (1 + 5 - 4) % 5 = 2, against
    // 3 backward, so the move goes forward. A tie also goes forward.
    const std::size_t forward = (page + pages_ - current_) % pages_;
    side = forward <= pages_ - forward ? 1 : -1;
    // Without wrapping, only the order of the indices counts.
    if (!circular_) side = page >= current_ ? 1 : -1;
  }
  moveToPage(page, side, animated);
}

void LazyScrollView::moveByPages(long count, bool animated) {
  if (count == 0 || pages_ == 0) return;
  // From page 4 of 5, a count of 2 wraps to page 1 when circular. Otherwise it is clamped to 4,
  // the current page, and moveToPage() only recentres. The direction follows the sign of count,
  // not the shorter way.
  const std::size_t target = circular_ ? pageIndexByAdding(count, current_)
                                       : static_cast<std::size_t>(std::clamp(static_cast<long>(current_) + count, 0L,
                                                                             static_cast<long>(pages_) - 1));
  moveToPage(target, count > 0 ? 1 : -1, animated);
}

}  // namespace platform::ui
