/*
 * Lays the emoticon table out as pages of keys in a sideways pager and keeps the page dots in step
 * with it. The factory does the building: it attaches the pager and the dots, then makes each page
 * with its face keys and delete key. Face presses go straight to the key delegate, delete presses
 * through the board's callback. Page changes run both ways, from the dots to the pager and from
 * the pager's scroll ends back to the dots.
 */
#include "roomchat/input/QVFaceBoard.h"

#include <algorithm>

#include "platform/ui/Graphics.h"

namespace ui = platform::ui;

std::shared_ptr<QVFaceBoard> QVFaceBoard::make(const ui::Rect& frame, const std::weak_ptr<QVFaceViewDelegate>& keys,
                                               std::function<void()> onDelete) {
  auto board = std::make_shared<QVFaceBoard>(frame);
  board->onDelete_ = std::move(onDelete);
  board->addSubview(board->pager_);  // a view takes subviews once something holds it
  board->addSubview(board->pageControl_);
  board->pager_->setDelegate(board);
  const auto& table = QVFaceArray::localFaceArray();
  const int pages = static_cast<int>(table.facePageNumber());
  board->pager_->setNumberOfPages(pages);
  // Pages are built here and not in the constructor, because buildPage calls shared_from_this,
  // which needs a shared owner. A board constructed directly has no pages.
  for (int p = 0; p < pages; ++p) board->buildPage(p, keys);
  board->pageControl_->setNumberOfPages(pages);
  board->pageControl_->setCurrentPage(0);
  // A swipe on the dots turns the faces too.
  board->pageControl_->setOnUserPageChange([weak = std::weak_ptr<QVFaceBoard>(board)](int64_t page) {
    if (const auto self = weak.lock()) self->pager_->turnToPage(static_cast<int>(page), true);
  });
  return board;
}

QVFaceBoard::QVFaceBoard(const ui::Rect& frame)
    : ui::View(frame),
      pager_(std::make_shared<ui::HorizontalPager>(ui::Rect{0, 0, frame.width(), frame.height()})),
      pageControl_(PageControl::withFrame(ui::Rect{0, kIndicatorTop, frame.width(), kIndicatorHeight})) {
  setBackgroundColor(ui::Color::clear());
  pager_->setShowsHorizontalScrollIndicator(false);
  pager_->setShowsVerticalScrollIndicator(false);
  pager_->setBackgroundColor(ui::Color::clear());
  pageControl_->setDotColorCurrentPage(ui::Color::rgb255(230, 230, 232));
  pageControl_->setDotColorOtherPage(ui::Color::rgb255(110, 112, 118));
}

ui::Rect QVFaceBoard::slotFrame(uint64_t slot) {
  const auto perRow = QVFaceArray::lineCount();
  // Slots fill row by row. Slot 9 is column 2 of row 1: x = 7 + 44 · 2 = 95, y = 4 + 48 · 1 = 52.
  return ui::Rect{kKeyLeft + kKeyPitchX * static_cast<double>(slot % perRow),
                  kKeyTop + kKeyPitchY * static_cast<double>(static_cast<uint64_t>(slot / perRow)), kKeyWidth,
                  kKeyHeight};
}

void QVFaceBoard::buildPage(int page, const std::weak_ptr<QVFaceViewDelegate>& keys) {
  const auto& table = QVFaceArray::localFaceArray();
  const uint64_t perPage = table.faceCountPerPage();
  const uint64_t first = perPage * static_cast<uint64_t>(page);
  const bool last = static_cast<uint64_t>(page) + 1 == table.facePageNumber();
  // Page 2 starts at face 54 and runs to 80, so it holds 26 faces in slots 0 to 25; the pages
  // before it hold 27.
  const uint64_t end = last ? table.count() : std::min(table.count(), first + perPage);
  const double width = bounds().width();
  Page built;
  built.view = std::make_shared<ui::View>(ui::Rect{width * page, 0, width, bounds().height()});
  built.view->setTag(1000);
  uint64_t slot = 0;
  for (uint64_t i = first; i < end; ++i, ++slot) {
    auto key = QVFaceView::make(slotFrame(slot), table.faceItemAtIndex(i));
    key->setDelegate(keys);
    built.view->addSubview(key);
    // Moved only after the key is a subview, since the move leaves the local pointer empty.
    built.faces.push_back(std::move(key));
  }
  // After the loop, slot is the first free one: 27 on a full page, 26 on the last.
  const ui::Rect s = slotFrame(slot);
  built.deleteKey = ui::Button::withType(ui::ButtonType::Custom);
  // Centres the smaller delete key in its slot: slot 27 starts at (271, 148), which puts the key
  // at (277.5, 159).
  built.deleteKey->setFrame(ui::Rect{s.x() + kKeyWidth / 2 - kDeleteKeyWidth / 2,
                                     s.y() + kKeyHeight / 2 - kDeleteKeyHeight / 2, kDeleteKeyWidth, kDeleteKeyHeight});
  built.deleteKey->setBackgroundImage(ui::Image::named("live_facedeletebtn_normal@2x"), ui::ControlStateNormal);
  built.deleteKey->setBackgroundImage(ui::Image::named("live_facedeletebtn_highlight@2x"), ui::ControlStateHighlighted);
  built.deleteKey->addTarget(std::static_pointer_cast<QVFaceBoard>(shared_from_this()),
                             "onClickedDeleteFaceButton:", &QVFaceBoard::onClickedDeleteFaceButton,
                             ui::ControlEventTouchUpInside);
  built.view->addSubview(built.deleteKey);
  pager_->addSubview(built.view);
  pages_.push_back(std::move(built));
}

// The dots change at once, without waiting for an animated turn to end.
void QVFaceBoard::showPage(int page, bool animated) {
  pager_->turnToPage(page, animated);
  pageControl_->setCurrentPage(page);
}

// Reads the page back from the pager, so the dots show where the scroll came to rest, whatever
// started it.
void QVFaceBoard::followPager() { pageControl_->setCurrentPage(pager_->currentPage()); }

void QVFaceBoard::scrollViewDidEndDecelerating(ui::ScrollView& /*scrollView*/) { followPager(); }

void QVFaceBoard::scrollViewDidEndScrollingAnimation(ui::ScrollView& /*scrollView*/) { followPager(); }

void QVFaceBoard::onClickedDeleteFaceButton(ui::Control& /*sender*/) {
  // Calling an empty std::function throws, so a board made without a callback ignores the key.
  if (onDelete_) onDelete_();
}
