/*
 * Drives a list page that loads once, shows its rows and offers a reload when there is nothing to
 * show. The two subclasses at the end supply the request, and both feed the shared listArrived and
 * listFailed, which choose between rows, the empty label and the failure controls. The table then
 * reads dataArray_ through the data source methods, with one extra forecast row where the page
 * wants it. Scrolling is passed on to a weakly held delegate, which is told what offset to take.
 */
#include "activities/lottery/LotteryListPage.h"

#include <any>

#include "activities/lottery/DrawForPrizeTableViewCell.h"
#include "dataservice/HomeIndexRequests.h"
#include "platform/WeakCallback.h"

namespace ui = platform::ui;

const ui::LayoutBindings& LotteryListPage::layoutBindings() const {
  using P = LotteryListPage;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<P>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("tableView", &P::tableView)
                                              .outlet("reloadButton", &P::reloadButton)
                                              .outlet("failInfoLabel", &P::failInfoLabel)
                                              .outlet("loadingLabel", &P::loadingLabel)
                                              .outlet("emptyLabel", &P::emptyLabel)
                                              .action("reloadList:", &P::reloadAction);
  return table;
}

void LotteryListPage::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  if (tableView) {
    // The page is its own data source and delegate, so it must already be owned by a shared_ptr
    // when its view loads.
    const auto self = std::dynamic_pointer_cast<LotteryListPage>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  }
  if (reloadButton) reloadButton->setHidden(true);
  if (failInfoLabel) failInfoLabel->setHidden(true);
  if (loadingLabel) loadingLabel->setHidden(false);
  sendRequest();
}

void LotteryListPage::viewDidUnload() {
  // A reply may still arrive after this, which is why the outlets are tested for null wherever
  // they are used. dataArray_ is left alone.
  tableView = nullptr;
  reloadButton = nullptr;
  failInfoLabel = nullptr;
  loadingLabel = nullptr;
  emptyLabel = nullptr;
  BaseUIViewController::viewDidUnload();
}

void LotteryListPage::reloadAction(ui::Control& /*sender*/) { reloadList(); }

void LotteryListPage::reloadList() {
  if (reloadButton) reloadButton->setHidden(true);
  if (failInfoLabel) failInfoLabel->setHidden(true);
  if (loadingLabel) loadingLabel->setHidden(false);
  sendRequest();
}

void LotteryListPage::listArrived(const ResponsePtr& response) {
  if (loadingLabel) loadingLabel->setHidden(true);
  std::vector<LuckyStarItem> entries;
  if (response && response->returnDataArray) {
    for (const auto& value : *response->returnDataArray) {
      // Values of another type are skipped, so a reply holding nothing usable counts as empty,
      // just like one without an array.
      if (const auto* item = std::any_cast<LuckyStarItem>(&value)) entries.push_back(*item);
    }
  }
  if (entries.empty()) {
    // The rows already shown stay.
    if (emptyLabel) emptyLabel->setHidden(false);
    return;
  }
  if (emptyLabel) emptyLabel->setHidden(true);
  if (reloadButton) reloadButton->setHidden(true);
  if (failInfoLabel) failInfoLabel->setHidden(true);
  // Replaced before reloadData, because the row count and the cells are read from this array.
  dataArray_ = std::move(entries);
  if (tableView) tableView->reloadData();
}

void LotteryListPage::listFailed(const ResponsePtr& /*response*/) {
  if (loadingLabel) loadingLabel->setHidden(true);
  // Rows from an earlier load outrank the error: the reload button and the failure text appear
  // only when there is nothing to show.
  if (!dataArray_.empty()) return;
  if (emptyLabel) emptyLabel->setHidden(true);
  if (reloadButton) reloadButton->setHidden(false);
  if (failInfoLabel) failInfoLabel->setHidden(false);
}

int LotteryListPage::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  const auto n = static_cast<int64_t>(dataArray_.size());
  // The forecast needs at least one star and at least one free seat: an empty or a full list gets
  // no extra row.
  const bool forecast = hasForecastRow() && n >= 1 && n < LuckyStarViewController::kSeats;
  return static_cast<int>(n + (forecast ? 1 : 0));
}

std::optional<double> LotteryListPage::heightForRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath /*indexPath*/) {
  return DrawForPrizeTableViewCell::kRowHeight;
}

std::shared_ptr<ui::TableViewCell> LotteryListPage::cellForRowAtIndexPath(ui::TableView& table,
                                                                          ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<DrawForPrizeTableViewCell>(
      table.dequeueReusableCellWithIdentifier(DrawForPrizeTableViewCell::kIdentifier));
  if (!cell) cell = DrawForPrizeTableViewCell::make();
  // The table still gets a cell when the layout does not load, only a plain one without content.
  if (!cell) return std::make_shared<ui::TableViewCell>(DrawForPrizeTableViewCell::kIdentifier);
  const auto row = static_cast<size_t>(indexPath.row);
  // Rows past the entries can only be the forecast. With 3 entries, rows 0 to 2 are stars and row
  // 3 shows kSeats - 3 seats left.
  if (row < dataArray_.size()) {
    cell->showMessageWithItem(dataArray_[row], rowType());
  } else {
    cell->setForecastNumberOfLuckyStar(LuckyStarViewController::kSeats - static_cast<int64_t>(dataArray_.size()));
  }
  return cell;
}

void LotteryListPage::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // Movement while the list coasts is ignored and lastPosition_ is not updated meanwhile, so only
  // scrolling outside that phase moves the outer view.
  if (beginDecelerating_) return;
  const auto y = static_cast<float>(scrollView.contentOffset().y);
  if (auto d = delegate_.lock()) {
    // Direction and sign must agree. From 10 to 14 the offset grows and is positive, so
    // prizeViewHeight_ is sent; from -2 to -6 it shrinks and is negative, so 0 is sent. Going from
    // 14 back to 10 sends nothing.
    if (y - lastPosition_ > 0 && y > 0) {
      d->changeScrollViewContentSetWithValue(prizeViewHeight_);
    } else if (lastPosition_ - y > 0 && y < 0) {
      d->changeScrollViewContentSetWithValue(0);
    }
  }
  lastPosition_ = y;
}

void LotteryListPage::scrollViewWillBeginDecelerating(ui::ScrollView& /*scrollView*/) { beginDecelerating_ = true; }

void LotteryListPage::scrollViewDidEndDecelerating(ui::ScrollView& /*scrollView*/) { beginDecelerating_ = false; }

void LuckyStarViewController::sendRequest() {
  const auto self = std::static_pointer_cast<LuckyStarViewController>(shared_from_this());
  // Both callbacks are bound weakly, so the request's callbacks do not keep the page alive.
  HomeIndexRequests::sendLuckyListRequestWithTarget(self,
                                                    platform::bindWeak(self, &LuckyStarViewController::listArrived),
                                                    platform::bindWeak(self, &LuckyStarViewController::listFailed));
}

void WinBroadcastViewController::sendRequest() {
  const auto self = std::static_pointer_cast<WinBroadcastViewController>(shared_from_this());
  // The winning list takes the same way back as the lucky stars, so a change to listArrived or
  // listFailed affects both pages.
  HomeIndexRequests::sendWinningListRequestWithTarget(
      self, platform::bindWeak(self, &WinBroadcastViewController::listArrived),
      platform::bindWeak(self, &WinBroadcastViewController::listFailed));
}
