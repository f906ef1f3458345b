/*
 * Lays a list of gifts out as pages in a horizontal pager and keeps the dots and the highlight in
 * step with it. Each new list goes through reloadPages, which throws the old pages away and makes
 * new cells, numbered by their tags so that cellAt can find them again. A tap travels from the
 * cell to the grid and on to the delegate, which has to update the two selection ids before it
 * returns, because the grid moves the highlight by comparing them right after. Scrolling only
 * reports the edges; the dot moves once a scroll has ended.
 */
#include "gifts/panel/QVGiftPannel.h"

#include <algorithm>

namespace ui = platform::ui;

namespace {

constexpr ui::Color kGridBackground{0.953, 0.953, 0.953, 1};
constexpr ui::Color kCurrentDot{0.365, 0.404, 0.459, 1};
constexpr ui::Color kOtherDot{0.784, 0.824, 0.867, 1};

}  // namespace

// The order matters: build() needs the shared pointer to set the pager's delegate, and
// loadGiftList fills the pager and the dots that build() creates.
std::shared_ptr<QVGiftPannel> QVGiftPannel::make(const ui::Rect& frame, Settings settings,
                                                 const std::vector<GiftItem>& gifts) {
  auto grid = std::make_shared<QVGiftPannel>(frame, std::move(settings));
  grid->build();
  grid->loadGiftList(gifts);
  return grid;
}

QVGiftPannel::QVGiftPannel(const ui::Rect& frame, Settings settings)
    : ui::View(frame), settings_(std::move(settings)) {}

GiftGridGeometry QVGiftPannel::geometry() const {
  return GiftGridGeometry{bounds().width(), bounds().height(), settings_.rowGiftItemsNumber,
                          settings_.columnGiftItemsNumber};
}

void QVGiftPannel::build() {
  setBackgroundColor(kGridBackground);
  pager_ = std::make_shared<ui::HorizontalPager>(bounds());
  pager_->setShowsHorizontalScrollIndicator(false);
  pager_->setShowsVerticalScrollIndicator(false);
  pager_->setBackgroundColor(ui::Color::clear());
  // Dragging past either end is what switches tabs, so the pager always takes a drag.
  pager_->setAlwaysBounceHorizontal(true);
  pager_->setDelegate(std::static_pointer_cast<QVGiftPannel>(shared_from_this()));
  addSubview(pager_);
  pageControl_ = PageControl::withFrame(ui::Rect{0, 0, kDotsSize.width, kDotsSize.height});
  pageControl_->setCenter(ui::Point{bounds().width() / 2, bounds().height() - kDotsRise});
  pageControl_->setDotColorCurrentPage(kCurrentDot);
  pageControl_->setDotColorOtherPage(kOtherDot);
  // The dots are a sibling of the pager, not part of it, so they stay in place while the pages
  // move, and being added later they are drawn over it. In a grid 200 high their centre is at 200
  // - 41 = 159.
  addSubview(pageControl_);
}

// An empty list is not the same as none: it removes all pages and sets the page count from zero
// gifts.
void QVGiftPannel::loadGiftList(const std::optional<std::vector<GiftItem>>& gifts) {
  if (!gifts) return;
  giftsList_ = *gifts;
  reloadPages();
}

void QVGiftPannel::reloadPages() {
  // Goes over a copy, since removing a page changes the pager's own list of subviews. The tag
  // check leaves other subviews of the pager alone.
  for (const auto& page : std::vector(pager_->subviews())) {
    if (page->tag() == kPageTag) page->removeFromSuperview();
  }
  const auto g = geometry();
  tableNumber_ = g.pageCount(giftsList_.size());
  pager_->setNumberOfPages(static_cast<int>(tableNumber_));
  const double w = bounds().width();
  const double h = bounds().height();
  const auto self = std::static_pointer_cast<QVGiftPannel>(shared_from_this());
  for (int64_t p = 0; p < tableNumber_; ++p) {
    auto page = std::make_shared<ui::View>(ui::Rect{w * static_cast<double>(p), 0, w, h});
    page->setTag(kPageTag);
    const auto first = static_cast<std::size_t>(p * g.giftsPerPage());
    // The last page may be partly filled. With 8 gifts to a page and 19 gifts, page 2 starts at 16
    // and stops at 19 instead of 24.
    const auto last = std::min(giftsList_.size(), first + static_cast<std::size_t>(g.giftsPerPage()));
    for (std::size_t i = first; i < last; ++i) {
      auto cell = QVGiftItemView::make();
      // The tag counts through the whole list, not within the page: gift 9 has tag 5009 on
      // whichever page it sits.
      cell->setTag(kFirstCellTag + static_cast<int>(i));
      cell->setDelegate(self);
      cell->loadGiftItem(giftsList_[i], settings_.packages);
      cell->setCenter(g.cellCentre(i));
      // Without the first test, a gift that has no base id would equal an empty selection and be
      // highlighted.
      if (currentSelectGiftId && giftsList_[i].gift_baseGoodId == currentSelectGiftId) cell->addHelightStatus();
      page->addSubview(cell);
    }
    pager_->addSubview(page);
  }
  pageControl_->setNumberOfPages(tableNumber_);
  updateDot();
}

std::shared_ptr<QVGiftItemView> QVGiftPannel::cellAt(std::size_t index) {
  return std::dynamic_pointer_cast<QVGiftItemView>(pager_->viewWithTag(kFirstCellTag + static_cast<int>(index)));
}

// The turn is not animated, so the dot is set here at once and does not depend on a callback for
// the end of a scroll.
void QVGiftPannel::showPage(int64_t page) {
  pager_->turnToPage(static_cast<int>(page), false);
  updateDot();
}

void QVGiftPannel::giftItemViewTapped(QVGiftItemView& cell) {
  auto d = delegate_.lock();
  if (d) d->qvGiftPannelDidClicked();
  if (!settings_.isLogin || !settings_.isLogin()) return;
  const GiftItem gift = cell.giftItem();
  if (d) d->qvGiftPannelSelectGiftItem(*this, gift);
  // Equal ids mean the selected gift was tapped again. Going on would add the highlight and then
  // take it off the same cell in the loop below.
  if (!currentSelectGiftId || currentSelectGiftId == oldSelectGiftId) return;
  cell.addHelightStatus();
  for (std::size_t i = 0; i < giftsList_.size(); ++i) {
    if (oldSelectGiftId && giftsList_[i].gift_baseGoodId == oldSelectGiftId) {
      if (auto old = cellAt(i)) old->removeHelightStatus();
      break;
    }
  }
}

void QVGiftPannel::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double x = scrollView.contentOffset().x;
  const double w = bounds().width();
  // The offset at which the last page rests. With 3 pages of width 320 it is 640: an offset of -1
  // reports the left edge, 641 the right one, and 0 to 640 neither. This runs for each scroll
  // step, so one drag can report an edge several times.
  const double last = tableNumber_ > 0 ? w * static_cast<double>(tableNumber_ - 1) : 0.0;
  auto d = delegate_.lock();
  if (!d) return;
  if (x < 0) {
    d->qvGiftPannelSelectLeftEdge(*this, settings_.viewIndex);
  } else if (x > last) {
    d->qvGiftPannelSelectRightEdge(*this, settings_.viewIndex);
  }
}

void QVGiftPannel::scrollViewDidEndDecelerating(ui::ScrollView& /*scrollView*/) { updateDot(); }
void QVGiftPannel::scrollViewDidEndScrollingAnimation(ui::ScrollView& /*scrollView*/) { updateDot(); }

void QVGiftPannel::updateDot() {
  const double w = bounds().width();
  if (w <= 0) return;
  // The cast cuts the fraction off: at width 320 an offset of 639 is still page 1, and 640 is page
  // 2. The width test above prevents a division by zero before the grid has a size.
  pageControl_->setCurrentPage(static_cast<int64_t>(pager_->contentOffset().x / w));
}
