/*
 * Fetches the category list and the total online count, shows the list in a table and reports the
 * chosen category to the delegate. List requests start on load, on a notification, on a return of
 * the network after a failure, or on an appearance when the last list failed or the refresh
 * interval has passed. Answers end in requestCategoryListSuccess or requestCategoryListFail, which
 * update categoryListArray_ and let selectAfterAnswer bring selectIndex_ back in range.
 * cellForRowAtIndexPath draws from those two members, so they have to agree before the table asks
 * for rows.
 */
#include "shell/drawer/CategoryViewController.h"

#include <cstdio>

#include "dataservice/HomeIndexRequests.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/ResponseItem.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Label.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellScreens.h"
#include "shell/drawer/CategoryTableCell.h"

namespace ui = platform::ui;

std::vector<CategoryItem> CategorySelection::distinct(const std::vector<CategoryItem>& list) {
  std::vector<CategoryItem> out;
  for (const auto& item : list) {
    bool seen = false;
    // An empty id never matches, so items without one are all kept. Ids 3, 5, 3 give 3, 5.
    for (const auto& kept : out) seen = seen || (!item.categoryId.empty() && kept.categoryId == item.categoryId);
    if (!seen) out.push_back(item);
  }
  return out;
}

std::shared_ptr<CategoryViewController> CategoryViewController::make() {
  auto screen = std::make_shared<CategoryViewController>();
  auto& center = platform::NotificationCenter::defaultCenter();
  // Observing is done here and not in the constructor because a weak pointer to the screen exists
  // only once a shared pointer owns it. A screen constructed directly therefore hears neither
  // notification.
  const std::weak_ptr<CategoryViewController> weak = screen;
  screen->observers_.push_back(center.observe(
      UpdateCategoryListNotification, nullptr,
      platform::bindWeak(
          weak, [](CategoryViewController& self, const platform::Notification&) { self.requestCategoryList(); })));
  screen->observers_.push_back(
      center.observe(NetEnvironmentChangedNotification, nullptr,
                     platform::bindWeak(weak, [](CategoryViewController& self, const platform::Notification&) {
                       self.onReceivedNetEnvironmentChangedNotice();
                     })));
  return screen;
}

CategoryViewController::CategoryViewController()
    : BaseUIViewController(kLayoutName), lastRefreshDate_(platform::RunLoop::main().now()) {}

// The requests hold the screen weakly: an answer after it went reaches nothing.
CategoryViewController::~CategoryViewController() = default;

const ui::LayoutBindings& CategoryViewController::layoutBindings() const {
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<CategoryViewController>()
          .outlet("categoryTableView", &CategoryViewController::categoryTableView_)
          .outlet("categoryBGView", &CategoryViewController::categoryBGView_)
          .outlet("onlineinfoLabel", &CategoryViewController::onlineinfoLabel_)
          .action("clickToShowSearchPage:", &CategoryViewController::clickToShowSearchPage);
  return table;
}

void CategoryViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  if (categoryTableView_) {
    // shared_from_this needs the screen to be owned by a shared pointer, as make arranges.
    const auto self = std::static_pointer_cast<CategoryViewController>(shared_from_this());
    categoryTableView_->setDataSource(self);
    categoryTableView_->setDelegate(self);
    categoryTableView_->setRowHeight(kRowHeight);
  }
  requestCategoryList();
  requestTotalOnlineInfo();
}

void CategoryViewController::viewDidAppear(bool animated) {
  BaseUIViewController::viewDidAppear(animated);
  // The total is asked for on every appearance, before the network check and regardless of the
  // refresh interval.
  requestTotalOnlineInfo();
  if (!checkNetIsEnable()) {
    showNoNetworkTip();
    return;
  }
  // With no good list yet, the request goes out at once without waiting for the interval, and
  // lastRefreshDate_ is left alone.
  if (!isRequestCategoryListSuccess_) {
    requestCategoryList();
    return;
  }
  const auto now = platform::RunLoop::main().now();
  // The cast drops the fraction: 19.9 seconds counts as 19 and does not refresh, 20.0 does.
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(now - lastRefreshDate_).count();
  if (whole >= kRefreshAfterSeconds) {
    requestCategoryList();
    // Only this timed refresh moves the date; lists requested from elsewhere do not restart the
    // interval.
    lastRefreshDate_ = now;
  }
}

void CategoryViewController::requestCategoryList() {
  // The weak pointer keeps a pending request from holding the screen alive.
  const auto weak =
      std::weak_ptr<CategoryViewController>(std::static_pointer_cast<CategoryViewController>(shared_from_this()));
  HomeIndexRequests::sendGetCategoryListRequestWithTarget(
      weak, platform::bindWeak(weak, &CategoryViewController::requestCategoryListSuccess),
      platform::bindWeak(weak, &CategoryViewController::requestCategoryListFail), false);
}

void CategoryViewController::requestTotalOnlineInfo() {
  const auto weak =
      std::weak_ptr<CategoryViewController>(std::static_pointer_cast<CategoryViewController>(shared_from_this()));
  HomeIndexRequests::sendGetTotalOnlineInfoRequestWithTarget(
      weak,
      platform::bindWeak(weak,
                         [](CategoryViewController& self, const ResponsePtr& response) {
                           if (!response->returnDataArray || response->returnDataArray->empty()) return;
                           // The pointer form of any_cast gives null for another type instead of
                           // throwing, so an unexpected answer leaves the label as it was.
                           const auto* total = std::any_cast<std::string>(&response->returnDataArray->front());
                           if (!total || !self.onlineinfoLabel_) return;
                           char text[128];
                           // snprintf cuts the text to fit the buffer and still ends it with a
                           // null.
                           std::snprintf(text, sizeof text, kOnlineFormat, total->c_str());
                           self.onlineinfoLabel_->setText(text);
                         }),
      [](const ResponsePtr&) {});
}

void CategoryViewController::requestCategoryListSuccess(const ResponsePtr& response) {
  hideWaitingHUD();
  // An empty list also counts as success here, so the next appearance waits for the interval
  // instead of asking again at once.
  isRequestCategoryListSuccess_ = true;
  std::vector<CategoryItem> list;
  if (response->returnDataArray) {
    for (const auto& model : *response->returnDataArray) {
      // Entries that are not a CategoryItem are skipped.
      if (const auto* item = std::any_cast<CategoryItem>(&model)) list.push_back(*item);
    }
  }
  categoryListArray_ = CategorySelection::distinct(list);
  // The table reloads before selectAfterAnswer, so that the row to be selected belongs to the new
  // list.
  if (categoryTableView_) categoryTableView_->reloadData();
  if (!categoryListArray_.empty()) selectAfterAnswer();
  if (!checkNetIsEnable()) showNoNetworkTip();
  if (categoryListArray_.empty()) {
    // With nothing to choose from, the delegate is told of no category, and the notification
    // reports it as a failure although the request succeeded.
    tellDelegate(std::nullopt);
    platform::NotificationCenter::defaultCenter().post(GotCategoryListFailNotification);
  }
}

void CategoryViewController::requestCategoryListFail(const ResponsePtr& /*response*/) {
  hideWaitingHUD();
  isRequestCategoryListSuccess_ = false;
  if (!checkNetIsEnable()) showNoNetworkTip();
  // A list from an earlier answer survives the failure: it stays on screen, and neither the
  // delegate nor the observers hear of the failure.
  if (!categoryListArray_.empty()) {
    selectAfterAnswer();
    if (categoryTableView_) categoryTableView_->reloadData();
    return;
  }
  platform::NotificationCenter::defaultCenter().post(GotCategoryListFailNotification);
  tellDelegate(std::nullopt);
}

void CategoryViewController::selectAfterAnswer() {
  const int count = static_cast<int>(categoryListArray_.size());
  // The list must not be empty, which both callers check; a count of 0 would give row -1. With row
  // 5 selected and 3 items left, the result is row 2; with row 1 selected it stays 1.
  const int row = CategorySelection::rowToSelect(selectIndex_, count);
  selectIndex_ = row;
  if (categoryTableView_) {
    categoryTableView_->selectRowAtIndexPath(ui::IndexPath{0, row}, true, ui::TableViewScrollPosition::Bottom);
    for (const auto& cell : categoryTableView_->visibleCells()) {
      if (auto c = std::dynamic_pointer_cast<CategoryTableCell>(cell); c && c->currentCategoryItem()) {
        // Cells are matched by the category they hold, not by position, so the look is right
        // whichever row a visible cell stands for.
        const bool selected =
            c->currentCategoryItem()->categoryId == categoryListArray_[static_cast<size_t>(row)].categoryId;
        c->applySelected(selected);
        c->configCellIconImage(c->currentCategoryItem()->categoryIconId, selected);
      }
    }
  }
  // Only the first list that has items reaches the delegate this way. Clearing the flag afterwards
  // keeps a refresh from switching the category under the user.
  if (categoryAutoSelect_) tellDelegate(categoryListArray_.front());
  categoryAutoSelect_ = false;
}

void CategoryViewController::tellDelegate(const std::optional<CategoryItem>& item) {
  if (auto delegate = delegate_.lock()) delegate->didSelectCategoryWithCategoryItem(*this, item);
}

void CategoryViewController::onReceivedNetEnvironmentChangedNotice() {
  // When the network returns, the list is asked for only if no good one is held from the last
  // request.
  if (checkNetIsEnable() && !isRequestCategoryListSuccess_) requestCategoryList();
}

void CategoryViewController::showNoNetworkTip() {
  // The tip is shown over the table, or over the whole view when the layout has no table.
  showAutoDismissTextAlert(std::string(kNoNetworkTip), categoryTableView_ ? categoryTableView_ : view());
}

void CategoryViewController::clickToShowSearchPage(ui::Control& /*sender*/) {
  customPushViewController(ShellScreens::shared().search());
}

int CategoryViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(categoryListArray_.size());
}

std::optional<double> CategoryViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> CategoryViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 ui::IndexPath indexPath) {
  // The cast gives null both when no cell is free for reuse and when it is of another type; either
  // way a new one is made.
  auto cell = std::dynamic_pointer_cast<CategoryTableCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = CategoryTableCell::make(kCellIdentifier);
  // If the layout gives no cell, a plain one is returned so that the table still gets a cell.
  if (!cell) return std::make_shared<ui::TableViewCell>(kCellIdentifier);
  const bool isSelectedForCell = indexPath.row == selectIndex_;
  // A row past the end of the list leaves the cell unfilled instead of reading out of range.
  if (indexPath.row < static_cast<int>(categoryListArray_.size())) {
    const auto& item = categoryListArray_[static_cast<size_t>(indexPath.row)];
    cell->configCellIconImage(item.categoryIconId, isSelectedForCell);
    cell->loadCellDataWithItem(item, isSelectedForCell);
  }
  return cell;
}

void CategoryViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(categoryListArray_.size())) return;
  // Stored before the repaint, so rows scrolled into view later get the right look from
  // cellForRowAtIndexPath. Only the visible cells need changing here, without a reload.
  selectIndex_ = indexPath.row;
  for (const auto& cell : table.visibleCells()) {
    if (auto c = std::dynamic_pointer_cast<CategoryTableCell>(cell); c && c->currentCategoryItem()) {
      const bool selected =
          c->currentCategoryItem()->categoryId == categoryListArray_[static_cast<size_t>(indexPath.row)].categoryId;
      c->applySelected(selected);
      c->configCellIconImage(c->currentCategoryItem()->categoryIconId, selected);
    }
  }
  // The delegate is told on every tap, also when the row was already selected.
  tellDelegate(categoryListArray_[static_cast<size_t>(indexPath.row)]);
}
