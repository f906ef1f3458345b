/*
 * Loads the recommended sections of one tab and shows them as table rows.
 * loadIndexPageWithCategoryItem asks for the cached answer, loadLocalIndexDataFinish shows it and
 * pulls fresh data, and sendNetRequestToServer makes the network request that ends in the success
 * or the failure handler. takeSections copies the base class's responseDataArray_ into sections_,
 * which the table methods read and which decides whether the failure view is shown. Taps come back
 * from the cells and lead to a room, or to a category found by its name in categoryList_.
 */
#include "shell/home/IndexHotViewController.h"

#include "dataservice/HomeIndexRequests.h"
#include "dataservice/LogCenter.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Screen.h"
#include "shell/ShellNotifications.h"
#include "shell/home/HomeFailureView.h"
#include "shell/home/HomeListRules.h"
#include "shell/home/IndexHotDetailListViewController.h"

namespace ui = platform::ui;

namespace {

// Screens this short or shorter place the failure view a little lower.
constexpr double kShortScreenHeight = 480;
constexpr double kShortScreenDrop = 15;

}  // namespace

std::shared_ptr<IndexHotViewController> IndexHotViewController::make(std::shared_ptr<ui::View> header,
                                                                     const std::vector<CategoryItem>& categoryList) {
  auto screen = std::make_shared<IndexHotViewController>();
  screen->header_ = std::move(header);
  if (!categoryList.empty()) screen->categoryList_ = categoryList;
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observers hold the screen weakly, so a subscription does not keep it alive. They are set
  // up here and not in the constructor because a weak pointer needs the shared_ptr to exist first.
  const std::weak_ptr<IndexHotViewController> weak = screen;
  screen->observers_.push_back(
      center.observe(kReceiveCategoryItemListDataNotification, nullptr,
                     platform::bindWeak(weak, [](IndexHotViewController& self, const platform::Notification& n) {
                       // The pointer form of any_cast gives null when the object has another type,
                       // so such a notification leaves categoryList_ as it was.
                       if (const auto* list = std::any_cast<std::vector<CategoryItem>>(&n.object))
                         self.categoryList_ = *list;
                     })));
  screen->observers_.push_back(
      center.observe(kReceiveBannerRefreshNotification, nullptr,
                     platform::bindWeak(weak, [](IndexHotViewController& self, const platform::Notification&) {
                       self.receiveBannerRefreshNotice();
                     })));
  return screen;
}

IndexHotViewController::IndexHotViewController() : SmartRefreshTableViewController(kLayoutName) {
  usageLogger_ = [](int32_t code, const std::vector<std::string>& v) {
    // at() throws when a value is missing, so a caller has to pass at least four values;
    // didTapIndexIconWithItem passes exactly four.
    LogCenter::sharedLogCenter().loggingIndexWithActionCode(code, v.at(0), v.at(1), v.at(2), v.at(3));
  };
}

IndexHotViewController::~IndexHotViewController() = default;

void IndexHotViewController::viewDidLoad() {
  SmartRefreshTableViewController::viewDidLoad();
  if (smartRefreshTableView_) smartRefreshTableView_->setTableHeaderView(header_);
  // Picks up a tab that was handed over before the view existed, when
  // loadIndexPageWithCategoryItem could do no more than remember it.
  if (currentIndexTabsItem_) loadIndexPageWithCategoryItem(currentIndexTabsItem_);
}

void IndexHotViewController::loadIndexPageWithCategoryItem(const std::optional<IndexTabsItem>& tab) {
  if (!tab) return;
  currentIndexTabsItem_ = tab;
  if (!isViewLoaded()) return;  // viewDidLoad reads it
  const auto weak =
      std::weak_ptr<IndexHotViewController>(std::static_pointer_cast<IndexHotViewController>(shared_from_this()));
  // The same handler serves success and failure, so a missing cache entry still leads on to the
  // network pull.
  const auto cached = platform::bindWeak(weak, &IndexHotViewController::loadLocalIndexDataFinish);
  HomeIndexRequests::requestIndexRecommendRoomListDataWithTarget(weak, cached, cached, true, page_,
                                                                 tab->indexTabs_requestUrl);
}

void IndexHotViewController::loadLocalIndexDataFinish(const ResponsePtr& response) {
  isRefresh_ = true;
  requestSuccess(response);
  takeSections();
  // The waiting sign appears only if the cache gave nothing to show; otherwise the cached rows
  // stay visible while fresh data is fetched.
  if (sections_.empty()) showWaitingHUD();
  pullToRequestNetData();
}

void IndexHotViewController::checkPageDataLoad() {
  // Both a tap on the failure view and a return to this tab end up here, so a list that already
  // has rows must not be loaded again.
  if (!sections_.empty()) return;
  showWaitingHUD();
  pullToRequestNetData();
}

void IndexHotViewController::sendNetRequestToServer() {
  if (!currentIndexTabsItem_) return;
  const auto weak =
      std::weak_ptr<IndexHotViewController>(std::static_pointer_cast<IndexHotViewController>(shared_from_this()));
  HomeIndexRequests::requestIndexRecommendRoomListDataWithTarget(
      weak, platform::bindWeak(weak, &IndexHotViewController::requestIndexListDataSuccess),
      platform::bindWeak(weak, &IndexHotViewController::requestIndexListDataFail), false, page_,
      currentIndexTabsItem_->indexTabs_requestUrl);
}

void IndexHotViewController::requestIndexListDataSuccess(const ResponsePtr& response) {
  hideWaitingHUD();
  requestSuccess(response);
  takeSections();
  showOrRemoveFailureView();
  if (!checkNetIsEnable()) platform::NotificationCenter::defaultCenter().post(IndexNoNetTipsNotification);
}

void IndexHotViewController::requestIndexListDataFail(const ResponsePtr& response) {
  requestFail(response);
  hideWaitingHUD();
  showOrRemoveFailureView();
  if (checkNetIsEnable()) {
    // The answer's own error text is shown only while the network is up; without a network the
    // notification below takes its place.
    if (response && !response->errorInfo.empty()) showAutoDismissTextAlert(response->errorInfo);
  } else {
    platform::NotificationCenter::defaultCenter().post(IndexNoNetTipsNotification);
  }
}

void IndexHotViewController::takeSections() {
  sections_.clear();
  if (responseDataArray_) {
    for (const auto& model : *responseDataArray_) {
      const auto* section = std::any_cast<IndexRecommendItem>(&model);
      // Entries of another type are skipped, so a row number is an index into sections_ and not
      // always one into responseDataArray_.
      if (!section) continue;
      // Rooms are filtered in a copy, which leaves the base class's response data as it arrived.
      IndexRecommendItem shown = *section;
      // Rooms that cannot be entered, or listed twice, are left out.
      if (shown.lists) shown.lists = HomeListRules::shownRooms(*shown.lists);
      sections_.push_back(std::move(shown));
    }
  }
  if (smartRefreshTableView_) smartRefreshTableView_->reloadData();
}

void IndexHotViewController::showOrRemoveFailureView() {
  const auto table = smartRefreshTableView_;
  if (!sections_.empty() || !table) {
    if (failureView_) failureView_->removeFromSuperview();
    return;
  }
  if (!failureView_) {
    const auto weak =
        std::weak_ptr<IndexHotViewController>(std::static_pointer_cast<IndexHotViewController>(shared_from_this()));
    // The screen owns the failure view, which is given this callback; a strong capture could tie
    // the two in a cycle and keep both alive.
    failureView_ = HomeFailureView::make(kFailureViewTag, kFailureText, [weak] {
      if (auto self = weak.lock()) self->checkPageDataLoad();
    });
  }
  const auto bounds = table->bounds();
  // On a screen 480 high, a table 400 high gets the centre at 200 + 15 = 215; on a taller screen
  // it stays at 200.
  const double drop = ui::Screen::main().bounds().height() <= kShortScreenHeight ? kShortScreenDrop : 0;
  failureView_->setCenter({bounds.width() / 2, bounds.height() / 2 + drop});
  table->addSubview(failureView_);
  table->bringSubviewToFront(failureView_.get());
}

void IndexHotViewController::setBannerHeader(std::shared_ptr<ui::View> banner) {
  header_ = std::move(banner);
  if (smartRefreshTableView_) smartRefreshTableView_->setTableHeaderView(header_);
  // Called directly because the header has just changed: makeBannerView posts its notification
  // before the new banner is handed over here.
  receiveBannerRefreshNotice();
}

void IndexHotViewController::receiveBannerRefreshNotice() {
  if (!failureView_ || !smartRefreshTableView_) return;
  const auto bounds = smartRefreshTableView_->bounds();
  const auto& header = smartRefreshTableView_->tableHeaderView();
  const double headerHeight = header ? header->frame().height() : 0;
  // Centres the failure view in the space under the header: with a table 400 high and a header of
  // 100, the centre is 200 + 50 = 250, the middle of 100 to 400.
  failureView_->setCenter({bounds.width() / 2, bounds.height() / 2 + headerHeight / 2});
}

int IndexHotViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(sections_.size());
}

std::optional<double> IndexHotViewController::heightForRowAtIndexPath(ui::TableView& /*table*/,
                                                                      ui::IndexPath indexPath) {
  if (indexPath.row < 0 || indexPath.row >= static_cast<int>(sections_.size())) return std::nullopt;
  return IndexRecommendTableCell::cellHeight(sections_[static_cast<size_t>(indexPath.row)]);
}

std::shared_ptr<ui::TableViewCell> IndexHotViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                 ui::IndexPath indexPath) {
  auto cell =
      std::dynamic_pointer_cast<IndexRecommendTableCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = IndexRecommendTableCell::make(kCellIdentifier);
  // The table needs a cell even if the layout cannot be loaded, so a plain one stands in.
  if (!cell) return std::make_shared<ui::TableViewCell>(kCellIdentifier);
  cell->setDelegate(std::static_pointer_cast<IndexHotViewController>(shared_from_this()));
  if (indexPath.row < static_cast<int>(sections_.size())) {
    cell->loadCellDataWithItem(sections_[static_cast<size_t>(indexPath.row)]);
  }
  // Set on each use, since a reused cell still holds its former row number and reports it with
  // taps.
  cell->setCellIndexNum(indexPath.row);
  return cell;
}

void IndexHotViewController::didTapIndexIconWithItem(const IndexRoomItem& room, int /*pictureTag*/, int /*row*/) {
  const std::string tabId = currentIndexTabsItem_ ? currentIndexTabsItem_->indexTabs_id : "";
  if (tabId == "1") platform::Analytics::shared().event("enterRoom", {{"label", "首页-正在直播"}});
  if (tabId == "2") platform::Analytics::shared().event("enterRoom", {{"label", "首页-火爆房间"}});
  auto item = HomeListRules::roomItemFor(room);
  enterLiveRoomWithRoomItem(
      item, room.index_anchorId.empty() ? std::nullopt : std::optional<std::string>(room.index_anchorId));
  if (usageLogger_) {
    // The order is fixed by the logger: tab id, room id, anchor id, then the tab's indexTabs_cId.
    // Missing values go in as empty strings so that there are still four.
    usageLogger_(kRoomTapLogCode, {tabId, item->roomId.value_or(""), room.index_anchorId,
                                   currentIndexTabsItem_ ? currentIndexTabsItem_->indexTabs_cId : ""});
  }
}

void IndexHotViewController::didTapIndexCellTitleWithItem(const IndexRecommendItem& section) {
  platform::Analytics::shared().event("homeCatMoreClick", {{"label", section.sectionTitle}});
  for (const auto& category : categoryList_) {
    // Names are compared exactly and the first match wins. A title without a category of that name
    // records the click and opens nothing.
    if (category.categoryName != section.sectionTitle) continue;
    customPushViewController(IndexHotDetailListViewController::make(category, true));
    return;
  }
}
