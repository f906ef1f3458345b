/*
 * Runs a paged list on top of the refresh table: scroll events go to the table, its answer picks a
 * refresh or the next page, and sendNetRequestToServer is called with page_ already set. The
 * result comes back through requestSuccess or requestFail, which update the rows and paging
 * position and then let the table close its header or footer. Each request has to end in one of
 * those two calls, or a table made busy by a drag ignores later drags. isRefresh_ tells them
 * whether to replace or append, and which position to restore.
 */
#include "screens/SmartRefreshTableViewController.h"

#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutBindings.h"

namespace ui = platform::ui;

SmartRefreshTableViewController::SmartRefreshTableViewController(std::string nibName)
    : BaseUIViewController(std::move(nibName)) {}

SmartRefreshTableViewController::~SmartRefreshTableViewController() {
  // The table is shared and may outlive this controller, so it is detached from it here.
  if (smartRefreshTableView_) {
    smartRefreshTableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>());
    smartRefreshTableView_->setDataSource({});
  }
}

const ui::LayoutBindings& SmartRefreshTableViewController::layoutBindings() const {
  // Built once on the first call and shared by all instances; it holds member pointers, not
  // objects.
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<SmartRefreshTableViewController>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("smartRefreshTableView", &SmartRefreshTableViewController::smartRefreshTableView_);
  return table;
}

void SmartRefreshTableViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  configTableView();
}

void SmartRefreshTableViewController::configTableView() {
  // Page 1 of 1 means that a load-more before the first result sends nothing.
  page_ = 1;
  totalPage_ = 1;
  if (!smartRefreshTableView_) return;
  // shared_from_this needs a shared_ptr owner, so this can't run from the constructor.
  const auto self = std::dynamic_pointer_cast<SmartRefreshTableViewController>(shared_from_this());
  smartRefreshTableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  smartRefreshTableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  smartRefreshTableView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  smartRefreshTableView_->setBackgroundColor(ui::Color::clear());
  smartRefreshTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  smartRefreshTableView_->setTableLoadMoreStyle(LoadMoreStyle::kWhenPassing);
}

void SmartRefreshTableViewController::startRefreshRequest() {
  isRefresh_ = true;
  // A refresh that fails leaves the list as it was, so its paging position must stay too.
  if (!beforeRefresh_) beforeRefresh_ = PagingPosition{page_, totalPage_};
  // The position is saved above only when none is pending. From page 3 of 5, a second refresh
  // before the first answer would otherwise save page 1 and lose the 3.
  page_ = 1;
  sendNetRequestToServer();
}

void SmartRefreshTableViewController::loadRefreshData() { startRefreshRequest(); }

void SmartRefreshTableViewController::loadMoreData() {
  isRefresh_ = false;
  // On page 2 of 5 this asks for page 3. page_ moves before the answer is known, and requestFail
  // moves it back.
  if (page_ < totalPage_) {
    ++page_;
    sendNetRequestToServer();
    return;
  }
  // The table has already entered kLoadingMore, so it must be told to close even though no request
  // was sent.
  if (smartRefreshTableView_) smartRefreshTableView_->requestSuccessLoadAllData(true);
}

void SmartRefreshTableViewController::requestSuccess(const ResponsePtr& response) {
  const auto& models = response ? response->returnDataArray : nullptr;
  // The first result and a refresh replace the rows, and a missing list then empties them.
  // Otherwise new rows are added at the end, and a missing list changes nothing.
  if (!responseDataArray_ || isRefresh_) {
    responseDataArray_ = models ? *models : std::vector<std::any>{};
  } else if (models) {
    responseDataArray_->insert(responseDataArray_->end(), models->begin(), models->end());
  }
  const RequestItem* request = response ? response->requestItem.get() : nullptr;
  const int32_t answeredTotal = request ? request->totalPage.load() : 0;
  const int32_t answeredPage = request ? request->page.load() : 0;
  // Missing, zero or negative values count as 1, so an answer without a request item reads as page
  // 1 of 1 and marks the list as fully loaded.
  totalPage_ = answeredTotal > 0 ? answeredTotal : 1;
  page_ = answeredPage > 0 ? answeredPage : 1;
  if (isRefresh_) beforeRefresh_.reset();
  // Page 2 of 5 leaves load-more available; page 5 of 5 shows the all-loaded footer. The rows are
  // updated first because this call reloads the table.
  if (smartRefreshTableView_) smartRefreshTableView_->requestSuccessLoadAllData(page_ >= totalPage_);
}

void SmartRefreshTableViewController::requestFail(const ResponsePtr& /*response*/) {
  // A failed refresh returns to the saved position, for example page 3 of 5. A failed load-more
  // steps back one page but never below 1.
  if (isRefresh_) {
    if (beforeRefresh_) {
      page_ = beforeRefresh_->page;
      totalPage_ = beforeRefresh_->totalPage;
      beforeRefresh_.reset();
    }
  } else if (page_ > 1) {
    --page_;  // the next load-more asks for the same page again
  }
  if (smartRefreshTableView_) smartRefreshTableView_->requestFail();
}

void SmartRefreshTableViewController::pullToRequestNetData() {
  if (!smartRefreshTableView_) return;
  isRefresh_ = true;
  // Closes any open room first, so the delayed pull starts from zero insets.
  smartRefreshTableView_->setContentInset({});
  platform::RunLoop::main().performAfterDelay(
      std::static_pointer_cast<SmartRefreshTableViewController>(shared_from_this()), "toPullTableView",
      platform::seconds(kPullDelaySeconds), [](SmartRefreshTableViewController& self) { self.toPullTableView(); });
}

void SmartRefreshTableViewController::toPullTableView() {
  const auto table = smartRefreshTableView_;
  if (!table) return;
  // The completion can run after the screen is gone, so it holds the controller weakly and checks
  // both it and the table again.
  const std::weak_ptr<SmartRefreshTableViewController> weakSelf =
      std::static_pointer_cast<SmartRefreshTableViewController>(shared_from_this());
  ui::animate(
      kPullSeconds,
      [&] {
        table->setContentOffset({0, -kPulledHeaderHeight});
        table->setContentInset({kPulledHeaderHeight, 0, 0, 0});
      },
      [weakSelf](bool /*finished*/) {
        const auto self = weakSelf.lock();
        if (!self || !self->smartRefreshTableView_) return;
        // This changes the header's look alone; the request itself is started by the next call.
        self->smartRefreshTableView_->startRequestNetData();
        // Page 1, like a pull by hand.
        self->startRefreshRequest();
      });
}

void SmartRefreshTableViewController::hideFootView(bool hide) {
  if (smartRefreshTableView_) smartRefreshTableView_->setFootViewStateIsHide(hide);
}

void SmartRefreshTableViewController::showHeader(bool show, std::shared_ptr<ui::View> view) {
  // Hiding passes null, which drops the current header view whatever view the caller gave.
  if (smartRefreshTableView_) smartRefreshTableView_->setTableHeaderView(show ? std::move(view) : nullptr);
}

void SmartRefreshTableViewController::scrollViewDidScroll(ui::ScrollView& /*scrollView*/) {
  if (!smartRefreshTableView_) return;
  // While the list moves, the table answers kLoadMore or kNothing; a refresh is decided on
  // release.
  if (smartRefreshTableView_->tableViewDidDragging() == RefreshDragAnswer::kLoadMore) loadMoreData();
}

void SmartRefreshTableViewController::scrollViewWillEndDragging(ui::ScrollView& /*scrollView*/, ui::Point /*velocity*/,
                                                                ui::Point& /*targetContentOffset*/) {
  if (!smartRefreshTableView_) return;
  // If the same drag already started a load-more, the table is busy and answers kNothing, so no
  // second request goes out.
  switch (smartRefreshTableView_->tableViewDidEndDragging()) {
    case RefreshDragAnswer::kLoadMore:
      loadMoreData();
      break;
    case RefreshDragAnswer::kRefresh:
      loadRefreshData();
      break;
    case RefreshDragAnswer::kNothing:
      break;
  }
}

int SmartRefreshTableViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  // Until the first successful result there is no array at all, which counts as zero rows.
  return responseDataArray_ ? static_cast<int>(responseDataArray_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> SmartRefreshTableViewController::cellForRowAtIndexPath(ui::TableView& /*table*/,
                                                                                          ui::IndexPath /*indexPath*/) {
  return nullptr;
}
