/*
 * Turns scroll offsets into refresh and load-more answers and keeps the header, footer and insets
 * in step with them. A drag answer other than kNothing moves state_ from idle to busy, and further
 * drags are ignored until the owner reports the outcome. Both outcomes run through
 * commonResponseDisposeWithSate, which closes the opened room and returns the table to idle. A
 * footer that shows everything loaded blocks further load-more answers until a refresh or a new
 * result clears it.
 */
#include "screens/SmartRefreshTableView.h"

#include <algorithm>

#include "platform/ui/Animation.h"

namespace ui = platform::ui;

SmartRefreshTableView::SmartRefreshTableView(Key, const ui::Rect& frame) : ui::TableView(frame) {}

std::shared_ptr<SmartRefreshTableView> SmartRefreshTableView::withFrame(const ui::Rect& frame) {
  auto table = std::make_shared<SmartRefreshTableView>(Key{}, frame);
  table->addRefreshView();
  return table;
}

void SmartRefreshTableView::addRefreshView() {
  // The negative y puts the header just above the content, out of sight until the list is pulled
  // down or a top inset makes room.
  refreshView_ = RefreshScreenView::withFrame({0, -kRefreshHeaderHeight, bounds().width(), kRefreshHeaderHeight});
  // A table from a layout file gets its width after it was made.
  refreshView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  addSubview(refreshView_);
  loadMoreStyle_ = LoadMoreStyle::kOnRelease;
  state_ = RefreshTableState::kIdle;
}

void SmartRefreshTableView::setContentSize(ui::Size size) {
  ui::TableView::setContentSize(size);
  // The footer sits below whichever is taller: in a 500-point frame, content of 300 puts it at y
  // 500 and content of 800 at y 800.
  const ui::Rect footerFrame{0, std::max(frame().height(), size.height), bounds().width(), kLoadMoreFooterHeight};
  if (loadMoreView_) {
    loadMoreView_->setFrame(footerFrame);
    loadMoreView_->setHidden(isHideFoot_);
    return;
  }
  loadMoreView_ = LoadMoreScreenView::withFrame(footerFrame);
  loadMoreView_->setHidden(isHideFoot_);
  addSubview(loadMoreView_);
  // Starting as all loaded keeps a drag from asking for more before the first result.
  // requestSuccessLoadAllData(false) lifts this. It works only if the style is set before the
  // first content size arrives.
  if (loadMoreStyle_ == LoadMoreStyle::kWhenPassing) loadMoreView_->updateState(LoadMoreState::kAllLoaded);
}

LoadMoreState SmartRefreshTableView::footerState() const {
  return loadMoreView_ ? loadMoreView_->currentState() : LoadMoreState::kNone;
}

void SmartRefreshTableView::updateFooter(LoadMoreState state) {
  if (loadMoreView_) loadMoreView_->updateState(state);
}

// Drags go through here so that they can't wipe out the all-loaded mark; code that starts or
// finishes a request calls updateFooter directly.
void SmartRefreshTableView::resetFooterUnlessAllLoaded(LoadMoreState state) {
  if (footerState() != LoadMoreState::kAllLoaded) updateFooter(state);
}

// Replaces all four insets at once, so making room for the footer also closes the header's room,
// and the other way round.
void SmartRefreshTableView::setInsetsAnimated(const ui::EdgeInsets& insets) {
  ui::AnimationParams params;
  params.duration = kInsetSeconds;
  params.curve = ui::AnimationCurve::EaseOut;
  ui::animate(params, [&] { setContentInset(insets); });
}

RefreshDragAnswer SmartRefreshTableView::tableViewDidDragging() {
  if (state_ != RefreshTableState::kIdle) return RefreshDragAnswer::kNothing;
  const double y = contentOffset().y;
  if (y < -kRefreshHeaderHeight) {
    refreshView_->updateState(RefreshHeaderState::kReleaseToRefresh);
    resetFooterUnlessAllLoaded(LoadMoreState::kNone);
    return RefreshDragAnswer::kNothing;
  }
  const double frameHeight = frame().height();
  const double contentHeight = contentSize().height;
  // With content of 800 in a frame of 500 this becomes 300, so an offset of 301 is past the end.
  // Content of 300 in the same frame leaves it at 0.
  double bottom = 0;  // where the content's end passes the frame's bottom
  if (contentHeight > frameHeight) {
    bottom = contentHeight - frameHeight;
  } else if (frameHeight < kLoadMoreFooterHeight) {
    bottom = -frameHeight;
  }
  if (y > bottom) {
    // In this style passing the end just changes the footer's text; the request waits for
    // tableViewDidEndDragging.
    if (loadMoreStyle_ == LoadMoreStyle::kOnRelease) {
      resetFooterUnlessAllLoaded(LoadMoreState::kPullToLoad);
      return RefreshDragAnswer::kNothing;
    }
    if (footerState() != LoadMoreState::kAllLoaded) {
      setInsetsAnimated({0, 0, kLoadMoreFooterHeight, 0});
      updateFooter(LoadMoreState::kLoading);
      // Being busy from here on makes the following scroll events answer kNothing, so one pass
      // asks for one page.
      state_ = RefreshTableState::kLoadingMore;
      return RefreshDragAnswer::kLoadMore;
    }
  }
  resetFooterUnlessAllLoaded(LoadMoreState::kNone);
  refreshView_->updateState(RefreshHeaderState::kPullToRefresh);
  return RefreshDragAnswer::kNothing;
}

RefreshDragAnswer SmartRefreshTableView::tableViewDidEndDragging() {
  if (state_ != RefreshTableState::kIdle) return RefreshDragAnswer::kNothing;
  const double y = contentOffset().y;
  if (y < -kRefreshHeaderHeight) {
    refreshView_->updateState(RefreshHeaderState::kLoading);
    // Clears even an all-loaded footer, because a refresh starts the paging over.
    updateFooter(LoadMoreState::kNone);
    state_ = RefreshTableState::kRefreshing;
    setInsetsAnimated({kRefreshHeaderHeight, 0, 0, 0});
    return RefreshDragAnswer::kRefresh;
  }
  if (y > contentSize().height - frame().height()) {
    // Nothing is left to fetch, so the table stays idle and the insets stay as they are.
    if (footerState() == LoadMoreState::kAllLoaded) return RefreshDragAnswer::kNothing;
    updateFooter(LoadMoreState::kLoading);
    setInsetsAnimated({0, 0, kLoadMoreFooterHeight, 0});
    state_ = RefreshTableState::kLoadingMore;
    return RefreshDragAnswer::kLoadMore;
  }
  resetFooterUnlessAllLoaded(LoadMoreState::kNone);
  return RefreshDragAnswer::kNothing;
}

void SmartRefreshTableView::startRequestNetData() { refreshView_->updateState(RefreshHeaderState::kLoading); }

void SmartRefreshTableView::commonResponseDisposeWithSate(bool success) {
  reloadData();
  ui::AnimationParams params;
  params.duration = kInsetSeconds;
  params.curve = ui::AnimationCurve::EaseOut;
  ui::animate(params, [&] {
    setContentInset({});
    // The kit's scroll view leaves the offset where it is when the insets shrink; the content
    // slides back inside (unless a finger holds it), so the header or footer that had room
    // goes out of view.
    const double y = contentOffset().y;
    // std::clamp requires the minimum offset not to exceed the maximum. With a minimum of 0, an
    // offset of -40 left by the open header becomes 0.
    const double inside = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    if (inside != y && !isDragging()) setContentOffset({contentOffset().x, inside});
  });
  // A failed request leaves the time of the last success in place.
  if (success) refreshView_->updateTimeLabelDate();
  if (state_ == RefreshTableState::kLoadingMore) updateFooter(LoadMoreState::kNone);
  if (state_ == RefreshTableState::kRefreshing) refreshView_->updateState(RefreshHeaderState::kPullToRefresh);
  // Reset last: the two checks above need the old state, and scroll events raised by the offset
  // change are still ignored if a drag had made the table busy.
  state_ = RefreshTableState::kIdle;
}

void SmartRefreshTableView::requestSuccessLoadAllData(bool all) {
  commonResponseDisposeWithSate(true);
  // Must follow the shared closing step, which sets the footer to kNone after a load-more and
  // would erase the all-loaded mark.
  updateFooter(all ? LoadMoreState::kAllLoaded : LoadMoreState::kNone);
}

void SmartRefreshTableView::requestFail() { commonResponseDisposeWithSate(false); }

void SmartRefreshTableView::setFootViewStateIsHide(bool hide) {
  // Remembered as well as applied, since the footer may not exist yet; setContentSize reads the
  // flag when it makes or moves it.
  isHideFoot_ = hide;
  if (loadMoreView_) loadMoreView_->setHidden(hide);
}
