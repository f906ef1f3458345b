/*
 * Shows one searched word in a table row built from a layout. The outlets are bound by name
 * through layoutBindings, and each access checks its outlet first, so a view the layout did not
 * bind is skipped.
 */
#include "shell/search/SearchHistoryTableCell.h"

#include "platform/ui/Label.h"

namespace ui = platform::ui;

std::shared_ptr<SearchHistoryTableCell> SearchHistoryTableCell::make(const std::string& reuseIdentifier) {
  auto cell = ui::TableViewCell::fromLayout<SearchHistoryTableCell>(kLayoutName, reuseIdentifier);
  // The cell may be null, and callers of make() must expect that.
  if (cell) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

const ui::LayoutBindings& SearchHistoryTableCell::layoutBindings() {
  using C = SearchHistoryTableCell;
  // Built once and shared by all cells; it holds member pointers, not views, so it belongs to no
  // single cell.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("searchHistoryLabel", &C::searchHistoryLabel_)
                                              .outlet("bgView", &C::bgView_)
                                              .outlet("topLineView", &C::topLineView_);
  return table;
}

void SearchHistoryTableCell::loadCellDataWithString(const std::string& word) {
  if (searchHistoryLabel_) searchHistoryLabel_->setText(word);
}

std::string SearchHistoryTableCell::historyText() const {
  return searchHistoryLabel_ ? searchHistoryLabel_->text() : "";
}

// Takes the hidden state, the reverse of topLineShown(): setTopState(true) makes that answer
// false.
void SearchHistoryTableCell::setTopState(bool hidden) {
  if (topLineView_) topLineView_->setHidden(hidden);
}

bool SearchHistoryTableCell::topLineShown() const { return topLineView_ && !topLineView_->isHidden(); }
