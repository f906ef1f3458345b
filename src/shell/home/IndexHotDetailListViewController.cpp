/*
 * Shows a category's rooms in pairs, fed by two requests in sequence. Loading the view asks for
 * the cached answer, whose callback displays it and then starts the network request. Both answers
 * pass through requestSuccess and then takeRooms, which rebuilds the filtered list from the base
 * class's response array and reloads the table. Row count and cells are derived from that filtered
 * list alone, so it should be changed only where a reload follows.
 */
#include "shell/home/IndexHotDetailListViewController.h"

#include "dataservice/HomeIndexRequests.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Label.h"
#include "shell/home/HomeListRules.h"

namespace ui = platform::ui;

std::shared_ptr<IndexHotDetailListViewController> IndexHotDetailListViewController::make(const CategoryItem& category,
                                                                                         bool showTopView) {
  return std::make_shared<IndexHotDetailListViewController>(category, showTopView);
}

IndexHotDetailListViewController::IndexHotDetailListViewController(CategoryItem category, bool showTopView)
    : SmartRefreshTableViewController(kLayoutName), currentItem_(std::move(category)), showTopView_(showTopView) {}

IndexHotDetailListViewController::~IndexHotDetailListViewController() = default;

const ui::LayoutBindings& IndexHotDetailListViewController::layoutBindings() const {
  using C = IndexHotDetailListViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(SmartRefreshTableViewController::layoutBindings())
                                              .outlet("topView", &C::topView_)
                                              .outlet("titleLabel", &C::titleLabel_)
                                              .outlet("contentView", &C::contentView_)
                                              .action("clickToBack:", &C::clickToBack);
  return table;
}

void IndexHotDetailListViewController::viewDidLoad() {
  SmartRefreshTableViewController::viewDidLoad();
  if (!showTopView_ && topView_ && contentView_) {
    topView_->setHidden(true);
    // The list takes the top bar's place: in the usual layout it then fills the whole view.
    auto frame = contentView_->frame();
    // With the bar ending at 64 and the list starting at 64, top is 0 and the list gets the full
    // height. If the list started at 74, top would be 10 and the height would shrink by 20,
    // leaving the same margin above and below.
    const double top = frame.origin.y - topView_->frame().maxY();
    frame.origin.y = top;
    frame.size.height = view()->bounds().height() - 2 * top;
    contentView_->setFrame(frame);
  }
  if (titleLabel_) titleLabel_->setText(currentItem_.categoryName);
  const auto weak = std::weak_ptr<IndexHotDetailListViewController>(
      std::static_pointer_cast<IndexHotDetailListViewController>(shared_from_this()));
  // One callback serves both outcomes, so a failed cache read still leads on to the network
  // request.
  const auto cached = platform::bindWeak(weak, &IndexHotDetailListViewController::loadLocalIndexDataFinish);
  HomeIndexRequests::requestIndexTabRoomListDataWithTarget(weak, cached, cached, true, page_, currentItem_.categoryUrl);
}

void IndexHotDetailListViewController::loadLocalIndexDataFinish(const ResponsePtr& response) {
  isRefresh_ = true;
  requestSuccess(response);
  takeRooms();
  // The waiting sign appears only when the cache gave nothing to show; otherwise the cached rooms
  // stay visible during the request.
  if (rooms_.empty()) showWaitingHUD();
  // Raised again after requestSuccess, so the network request starts with the flag set whatever
  // that call did to it.
  isRefresh_ = true;
  sendNetRequestToServer();
}

void IndexHotDetailListViewController::checkPageDataLoad() {
  // Does nothing once rooms are shown, so a page can call it repeatedly without starting further
  // requests over a filled list.
  if (!rooms_.empty()) return;
  showWaitingHUD();
  pullToRequestNetData();
}

void IndexHotDetailListViewController::sendNetRequestToServer() {
  const auto weak = std::weak_ptr<IndexHotDetailListViewController>(
      std::static_pointer_cast<IndexHotDetailListViewController>(shared_from_this()));
  HomeIndexRequests::requestIndexTabRoomListDataWithTarget(
      weak,
      platform::bindWeak(weak,
                         [](IndexHotDetailListViewController& self, const ResponsePtr& response) {
                           self.hideWaitingHUD();
                           self.requestSuccess(response);
                           self.takeRooms();
                         }),
      platform::bindWeak(weak,
                         [](IndexHotDetailListViewController& self, const ResponsePtr& response) {
                           // takeRooms is not called on failure, so the rooms already on screen
                           // remain.
                           self.requestFail(response);
                           self.hideWaitingHUD();
                         }),
      false, page_, currentItem_.categoryUrl);
}

void IndexHotDetailListViewController::takeRooms() {
  std::vector<IndexRoomItem> all;
  if (responseDataArray_) {
    for (const auto& model : *responseDataArray_) {
      // The pointer form of any_cast yields null for an element of another type, which is then
      // skipped; the reference form would throw.
      if (const auto* room = std::any_cast<IndexRoomItem>(&model)) all.push_back(*room);
    }
  }
  // Filtering the whole array afresh, instead of appending to rooms_, also removes a room that
  // turns up again on a later page.
  rooms_ = HomeListRules::shownRooms(all);
  if (smartRefreshTableView_) smartRefreshTableView_->reloadData();
}

void IndexHotDetailListViewController::clickToBack(ui::Control& /*sender*/) { customPopViewController(); }

int IndexHotDetailListViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return HomeListRules::roomListRows(rooms_.size());
}

std::optional<double> IndexHotDetailListViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  return HomeListRules::kRoomListRow;
}

std::shared_ptr<ui::TableViewCell> IndexHotDetailListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                           ui::IndexPath indexPath) {
  auto cell = std::dynamic_pointer_cast<IndexHotTableCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = IndexHotTableCell::make(kCellIdentifier);
  if (!cell) return std::make_shared<ui::TableViewCell>(kCellIdentifier);
  // Set on reused cells as well as new ones, so room taps reach this controller through
  // didTapIndexIconWithItem.
  cell->setDelegate(std::static_pointer_cast<IndexHotDetailListViewController>(shared_from_this()));
  if (indexPath.row < HomeListRules::roomListRows(rooms_.size())) {
    // With 5 rooms, row 2 starts at index 4 and has no partner, so it passes one room. The row
    // check above guarantees that the first index exists. The factor 2 must agree with
    // kRoomsPerListRow, on which the row count is based.
    const size_t first = static_cast<size_t>(indexPath.row) * 2;
    std::vector<IndexRoomItem> pair{rooms_[first]};
    if (first + 1 < rooms_.size()) pair.push_back(rooms_[first + 1]);
    cell->loadRoomItems(pair, "2");
  }
  return cell;
}

void IndexHotDetailListViewController::didTapIndexIconWithItem(const IndexRoomItem& room, int /*roomLocation*/,
                                                               int /*roomLine*/) {
  // Only the room matters here; its position in the list is ignored.
  enterLiveRoomWithRoomItem(HomeListRules::roomItemFor(room), std::nullopt);
}
