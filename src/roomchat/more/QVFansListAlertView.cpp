/*
 * Builds the fans pop from its layout and fits it to the rows it was last given, showing either
 * the ranked list or the failure view. The owner stores rows with setResponseFansListDataArray and
 * then calls reloadData, which makes the table ask for its cells again and lays the pop out at
 * once. One row vector feeds the row count, the cells and the heights, so the screen matches it
 * only after that call. The close handlers all end in closeRequested, which leaves the actual
 * hiding to the delegate.
 */
#include "roomchat/more/QVFansListAlertView.h"

#include "platform/Log.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "roomchat/roominfo/PackagePictures.h"

namespace ui = platform::ui;

// ---- A row ------------------------------------------------------------------------------------------

std::shared_ptr<QVFansListCell> QVFansListCell::make(const std::string& reuseIdentifier) {
  // Null when the layout gives no cell; cellForRowAtIndexPath then falls back to a plain one.
  auto cell = ui::TableViewCell::fromLayout<QVFansListCell>(kLayoutName, reuseIdentifier);
  if (!cell) return nullptr;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

const ui::LayoutBindings& QVFansListCell::layoutBindings() {
  using C = QVFansListCell;
  // Built once, on the first call. The strings are the layout's names for the members, so a
  // changed string leaves its outlet null and the checks in this class then skip it silently.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("userNumberLabel", &C::userNumberLabel_)
                                              .outlet("fansNickName", &C::fansNickName_)
                                              .outlet("fansCoinsNumber", &C::fansCoinsNumber_)
                                              .outlet("userNumberImage", &C::userNumberImage_)
                                              .outlet("bottomLine", &C::bottomLine_);
  return table;
}

// orderNum is the rank counted from 1, not the row index.
void QVFansListCell::configureForRoomFansItem(const RoomFansItem& item, int orderNum) {
  if (userNumberLabel_) userNumberLabel_->setText(std::to_string(orderNum));
  if (fansNickName_) fansNickName_->setText(item.fansNickName);
  if (fansCoinsNumber_) fansCoinsNumber_->setText(item.fansCoinsNumber);
  // With kTopRanks at 3, ranks 1 to 3 get the red badge and 4 the green one; 0 or a negative rank
  // also gets green. The name is kept even when there is no image view to show it.
  rankBadgeName_ = orderNum >= 1 && orderNum <= kTopRanks ? kTopRankBadge : kOtherRankBadge;
  if (userNumberImage_) userNumberImage_->setImage(packagePicture(rankBadgeName_));
}

void QVFansListCell::hideBottomline() {
  if (bottomLine_) bottomLine_->setHidden(true);
}

void QVFansListCell::showBottomline() {
  if (bottomLine_) bottomLine_->setHidden(false);
}

// ---- The pop ------------------------------------------------------------------------------------------

std::shared_ptr<QVFansListAlertView> QVFansListAlertView::fansListAlertViewNib() {
  auto pop = std::make_shared<QVFansListAlertView>();
  // Loading fills the outlets, so the table and the backdrop can only be wired after it.
  auto result = ui::LayoutLoader::load(kLayoutName, pop);
  if (!result.ok()) {
    platform::Log::error("%s", result.error.c_str());
    return nullptr;
  }
  pop->responseFansListDataArray_.clear();
  if (auto table = pop->fansListTableView()) {
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(pop));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(pop));
    // layoutSubviews makes the table as tall as all its rows, so there is nothing to scroll to.
    // The separators are off because each cell has its own bottom line.
    table->setScrollEnabled(false);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  }
  if (auto backdrop = pop->fansListbackgroundView()) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(pop, [](QVFansListAlertView& p, ui::GestureRecognizer&) { p.tapDismissFansView(); });
    backdrop->addGestureRecognizer(tap);
  }
  return pop;
}

const ui::LayoutBindings& QVFansListAlertView::layoutBindings() {
  using C = QVFansListAlertView;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("fansListbackgroundView", &C::fansListbackgroundView_)
                                              .outlet("fansListContentView", &C::fansListContentView_)
                                              .outlet("fansListTableView", &C::fansListTableView_)
                                              .outlet("contentView", &C::contentView_)
                                              .outlet("tabviewBackgroundImage", &C::tabviewBackgroundImage_)
                                              .outlet("bottowBlackLine", &C::bottowBlackLine_)
                                              .outlet("failedView", &C::failedView_)
                                              .outlet("titleBar", &C::titleBar_)
                                              .action("onClickCloseFanslistView:", &C::onClickCloseFanslistView)
                                              .action("tapToCloseFansAlertView:", &C::tapToCloseFansAlertView);
  return table;
}

// Only stores the rows; the table and the frames keep the old number until reloadData.
void QVFansListAlertView::setResponseFansListDataArray(std::vector<RoomFansItem> rows) {
  responseFansListDataArray_ = std::move(rows);
}

void QVFansListAlertView::reloadData() {
  if (auto table = fansListTableView()) table->reloadData();
  // Marking the layout as stale first makes layoutIfNeeded run layoutSubviews now, so the frames
  // fit the new rows before the caller shows the pop.
  setNeedsLayout();
  layoutIfNeeded();
}

// The rows are left as they are, so a later layout pass that finds some hides this view and brings
// the list back.
void QVFansListAlertView::showFailedView() {
  if (contentView_) contentView_->setHidden(true);
  if (auto holder = fansListContentView()) holder->setHidden(true);
  if (failedView_) failedView_->setHidden(false);
}

void QVFansListAlertView::layoutSubviews() {
  const double popHeight = bounds().size.height;
  const size_t n = responseFansListDataArray_.size();
  if (n > 0) {
    // Four rows in a pop 568 high with a title of 40: h is 148 and top is (568 - 148) / 2 - 10 =
    // 200, so the holder starts at 160 and is 188 high.
    const double h = static_cast<double>(n) * kRowHeight;
    if (failedView_) failedView_->setHidden(true);
    if (contentView_) {
      contentView_->setHidden(false);
      // The rows' area is centred in the pop; the list's title and its holder sit around it.
      const double top = (popHeight - h) / 2 - kCentreLift;
      const double titleHeight = titleBar_ ? titleBar_->frame().size.height : 0;
      if (auto holder = fansListContentView()) {
        auto frame = holder->frame();
        frame.origin.y = top - titleHeight;
        frame.size.height = titleHeight + h;
        holder->setFrame(frame);
        holder->setHidden(false);
      }
      auto frame = contentView_->frame();
      // Measured inside the holder, which already starts a title's height above the rows; using
      // top here would count the offset twice.
      frame.origin.y = titleHeight;
      frame.size.height = h;
      contentView_->setFrame(frame);
      if (titleBar_) titleBar_->setHidden(false);
    }
    if (tabviewBackgroundImage_) {
      auto frame = tabviewBackgroundImage_->frame();
      frame.size.height = h;
      tabviewBackgroundImage_->setFrame(frame);
    }
    if (auto table = fansListTableView()) {
      auto frame = table->frame();
      frame.size.height = h;
      table->setFrame(frame);
    }
    if (bottowBlackLine_) {
      auto frame = bottowBlackLine_->frame();
      frame.origin.y = h;
      bottowBlackLine_->setFrame(frame);
    }
  } else {
    if (contentView_) contentView_->setHidden(true);
    if (auto holder = fansListContentView()) holder->setHidden(true);
    if (failedView_) {
      failedView_->setHidden(false);
      auto frame = failedView_->frame();
      // The failure view keeps its own height: at 100 high in a pop of 568 it starts at (568 -
      // 100) / 2 - 10 = 224.
      frame.origin.y = (popHeight - frame.size.height) / 2 - kCentreLift;
      failedView_->setFrame(frame);
    }
  }
}

// The pop does not hide itself; once the delegate is gone a close request does nothing.
void QVFansListAlertView::closeRequested() {
  if (auto d = delegate_.lock()) d->tapToDisAppearFansAlertView();
}

void QVFansListAlertView::onClickCloseFanslistView() { closeRequested(); }
void QVFansListAlertView::tapDismissFansView() { closeRequested(); }
void QVFansListAlertView::tapToCloseFansAlertView() { closeRequested(); }

int QVFansListAlertView::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(responseFansListDataArray_.size());
}

std::shared_ptr<ui::TableViewCell> QVFansListAlertView::cellForRowAtIndexPath(ui::TableView& table,
                                                                              ui::IndexPath indexPath) {
  // The cast gives null both for an empty reuse queue and for a cell of another type, and either
  // way a new cell is made.
  auto cell = std::dynamic_pointer_cast<QVFansListCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = QVFansListCell::make(kCellIdentifier);
  if (!cell) return std::make_shared<ui::TableViewCell>(kCellIdentifier);
  const auto row = static_cast<size_t>(indexPath.row);
  // Only the last row goes without the line under it (a reused cell may come from a last row).
  if (row + 1 == responseFansListDataArray_.size()) {
    cell->hideBottomline();
  } else {
    cell->showBottomline();
  }
  // An index past the stored rows gives an unfilled cell instead of a read outside the vector.
  if (row < responseFansListDataArray_.size()) {
    cell->configureForRoomFansItem(responseFansListDataArray_[row], indexPath.row + 1);
  }
  return cell;
}

// Must be the same height layoutSubviews multiplies by, or the table, which does not scroll, would
// cut off rows or leave a gap.
std::optional<double> QVFansListAlertView::heightForRowAtIndexPath(ui::TableView& /*table*/,
                                                                   ui::IndexPath /*indexPath*/) {
  return kRowHeight;
}

void QVFansListAlertView::willDisplayCell(ui::TableView& /*table*/, ui::TableViewCell& cell,
                                          ui::IndexPath /*indexPath*/) {
  cell.setAlpha(kCellAlpha);
  cell.setBackgroundColor(ui::Color::clear());
}
