/*
 * Shows pages in an endless loop by keeping the previous, current and next page side by side in a
 * scroll view that rests on the middle slot. The timer or a finger moves the offset; once it
 * reaches an outer slot, scrollViewDidScroll changes the page index and configContentViews refills
 * the slots and goes back to the middle. setTotalPagesCount starts the layout and the turning, so
 * the page callback has to be set before it. Drags, taps and window changes pause, resume or
 * replace the timer.
 */
#include "screens/QVScrollView.h"

#include <cmath>
#include <vector>

#include "foundation/TimerAdditions.h"
#include "platform/Timer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "screens/PageControl.h"

namespace ui = platform::ui;

namespace {
// The copy of a page is drawn at the screen's scale of 2.
constexpr double kCopyScale = 2;
}  // namespace

std::shared_ptr<QVScrollView> QVScrollView::make(const ui::Rect& frame, double animationDuration) {
  auto view = std::make_shared<QVScrollView>(Key{}, frame);
  // Building waits until make_shared has returned, because build uses shared_from_this, which
  // needs a shared_ptr that already owns the view.
  if (animationDuration > 0) view->build(animationDuration);
  return view;
}

QVScrollView::QVScrollView(Key, const ui::Rect& frame) : ui::View(frame) {}

QVScrollView::~QVScrollView() { stopTimer(); }

void QVScrollView::build(double animationDuration) {
  animationDuration_ = animationDuration;
  startTimer();
  setAutoresizesSubviews(true);
  scrollView_ = std::make_shared<ui::ScrollView>();
  scrollView_->setFrame(bounds());
  scrollView_->setAutoresizingMask(ui::AutoresizingFlexibleAll);
  scrollView_->setContentMode(ui::ContentMode::Center);
  scrollView_->setContentSize({3 * width(), bounds().size.height});
  scrollView_->setDelegate(std::static_pointer_cast<QVScrollView>(shared_from_this()));
  scrollView_->setContentOffset({width(), 0});
  scrollView_->setPagingEnabled(true);
  addSubview(scrollView_);
  currentPageIndex_ = 0;
}

// Scheduled paused: the page count decides whether it turns.
void QVScrollView::startTimer() {
  const std::weak_ptr<QVScrollView> weak = std::static_pointer_cast<QVScrollView>(shared_from_this());
  animationTimer_ = platform::Timer::scheduledTimer(
      platform::seconds(animationDuration_), true,
      [weak] {
        if (const auto self = weak.lock()) self->animationTimerDidFired();
      },
      this);
  pauseTimer(animationTimer_);
}

void QVScrollView::stopTimer() {
  if (animationTimer_) animationTimer_->invalidate();
  animationTimer_.reset();
}

void QVScrollView::didMoveToWindow() {
  if (!window()) {
    // wasInWindow_ spares the timer that build made before the view first had a window; only a
    // real departure ends it.
    if (wasInWindow_) stopTimer();
    return;
  }
  wasInWindow_ = true;
  if (animationTimer_ || animationDuration_ <= 0) return;
  startTimer();
  if (totalPageCount_ >= 2) resumeTimerAfterTimeInterval(animationTimer_, animationDuration_);
}

double QVScrollView::width() const { return scrollView_ ? scrollView_->bounds().size.width : bounds().size.width; }

// Wraps one step past either end: with 5 pages, -1 gives 4 and 5 gives 0, while other values come
// back unchanged.
int QVScrollView::getValidNextPageIndexWithPageIndex(int index) const {
  if (index == -1) return totalPageCount_ - 1;
  if (index == totalPageCount_) return 0;
  return index;
}

void QVScrollView::setTotalPagesCount(const PageCount& count) {
  if (!count) return;
  totalPageCount_ = count();
  // A single page goes straight into this view, without scroll view or turning. A count of 0 takes
  // this path too, so the page callback is then still asked for the current index.
  if (totalPageCount_ < 2) {
    pauseTimer(animationTimer_);
    if (scrollView_) {
      for (const auto& child : std::vector(scrollView_->subviews())) child->removeFromSuperview();
      scrollView_->removeFromSuperview();
    }
    if (fetchContentViewAtIndex_) {
      setUserInteractionEnabled(true);
      addTapRecognizer(fetchContentViewAtIndex_(currentPageIndex_));
      if (auto page = fetchContentViewAtIndex_(currentPageIndex_)) addSubview(page);
    }
    return;
  }
  if (!scrollView_) return;  // made with no duration: nothing to lay out in
  configContentViews();
  resumeTimerAfterTimeInterval(animationTimer_, animationDuration_);
  if (pageControl_) pageControl_->removeFromSuperview();
  pageControl_ = PageControl::withFrame(kPageControlFrame);
  pageControl_->setNumberOfPages(totalPageCount_);
  pageControl_->setDotColorOtherPage(ui::Color::white());
  pageControl_->setDotColorCurrentPage(ui::Color::black());
  addSubview(pageControl_);
}

void QVScrollView::configContentViews() {
  for (const auto& child : std::vector(scrollView_->subviews())) child->removeFromSuperview();
  if (!fetchContentViewAtIndex_) return;
  // With 3 pages and page 0 current, the slots get pages 2, 0 and 1.
  const int previous = getValidNextPageIndexWithPageIndex(currentPageIndex_ - 1);
  const int next = getValidNextPageIndexWithPageIndex(currentPageIndex_ + 1);
  contentViews_[0] = fetchContentViewAtIndex_(previous);
  contentViews_[1] = fetchContentViewAtIndex_(currentPageIndex_);
  if (totalPageCount_ == 2 && contentViews_[0]) {
    // Previous and next are the same page, whose view can sit in one place only.
    auto copy = std::make_shared<ui::ImageView>(contentViews_[0]->frame());
    copy->setImage(ui::renderView(*contentViews_[0], kCopyScale));
    contentViews_[2] = copy;
  } else {
    contentViews_[2] = fetchContentViewAtIndex_(next);
  }
  const double pageWidth = width();
  for (size_t slot = 0; slot < contentViews_.size(); ++slot) {
    const auto& page = contentViews_[slot];
    if (!page) continue;
    page->setUserInteractionEnabled(true);
    addTapRecognizer(page);
    auto frame = page->frame();
    // Replaces the origin but keeps the page's own size; at a width of 320 the slots start at 0,
    // 320 and 640.
    frame.origin = {static_cast<double>(slot) * pageWidth, 0};
    page->setFrame(frame);
    scrollView_->addSubview(page);
  }
  // At the middle slot neither turn test in scrollViewDidScroll holds, so this jump can't set off
  // another turn.
  scrollView_->setContentOffset({pageWidth, 0});
}

void QVScrollView::addTapRecognizer(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(std::static_pointer_cast<QVScrollView>(shared_from_this()),
                 [](QVScrollView& self, ui::GestureRecognizer&) { self.contentViewTapAction(); });
  view->addGestureRecognizer(tap);
}

void QVScrollView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double pageWidth = width();
  // The fraction is cut off, so 0.6 already counts as the left edge, while 639.6 is still short of
  // 640 at a width of 320. The width tests below keep a view of zero width from turning on every
  // scroll.
  const double x = std::trunc(scrollView.contentOffset().x);
  if (pageWidth > 0 && x >= 2 * pageWidth) {
    currentPageIndex_ = getValidNextPageIndexWithPageIndex(currentPageIndex_ + 1);
    configContentViews();
  } else if (pageWidth > 0 && x <= 0) {
    currentPageIndex_ = getValidNextPageIndexWithPageIndex(currentPageIndex_ - 1);
    configContentViews();
  }
  if (pageControl_) pageControl_->setCurrentPage(currentPageIndex_);
}

void QVScrollView::scrollViewWillBeginDragging(ui::ScrollView& /*scrollView*/) { pauseTimer(animationTimer_); }

void QVScrollView::scrollViewDidEndDragging(ui::ScrollView& /*scrollView*/, bool /*decelerate*/) {
  resumeTimerAfterTimeInterval(animationTimer_, animationDuration_);
}

void QVScrollView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  scrollView.setContentOffset({width(), 0}, true);
}

void QVScrollView::animationTimerDidFired() {
  if (!scrollView_) return;
  const double pageWidth = width();
  const double x = std::trunc(scrollView_->contentOffset().x);
  // A tick can find the last move unfinished. At a width of 320 and an offset of 400, the next
  // page is made current first, which puts the offset back to 320, so the move below aims at 640
  // and not 720. At rest it goes from 320 to 640, and scrollViewDidScroll makes the turn on
  // arrival.
  if (x > pageWidth && x < 2 * pageWidth) {
    currentPageIndex_ = getValidNextPageIndexWithPageIndex(currentPageIndex_ + 1);
    configContentViews();
    if (pageControl_) pageControl_->setCurrentPage(currentPageIndex_);
  }
  scrollView_->setContentOffset({scrollView_->contentOffset().x + pageWidth, 0}, true);
}

void QVScrollView::contentViewTapAction() {
  if (!tapActionBlock_) return;
  // With fewer than two pages the timer has to stay paused, so this path leaves it alone; resuming
  // it would start turns for a lone page.
  if (totalPageCount_ < 2) {
    tapActionBlock_(currentPageIndex_);
    return;
  }
  pauseTimer(animationTimer_);
  tapActionBlock_(currentPageIndex_);
  resumeTimer(animationTimer_);
}
