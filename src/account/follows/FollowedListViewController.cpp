/*
 * Runs a list that shows cached rows first and the server's rows after. Loading the view asks the
 * cache; sendNetRequestToServer() asks the server through the same sendListRequest() hook, with
 * other handlers. Once the server has answered, serverAnswered_ shuts out a late cache answer. The
 * table callbacks read the rows from responseDataArray_ and leave the content, the tap and the
 * removal request to the subclass. Handlers change the rows first, then reload the table, then
 * settle the empty state, since the last two depend on the row count.
 */
#include "account/follows/FollowedListViewController.h"

#include "account/follows/CollectionListCell.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserItem.h"
#include "foundation/KuvSkinManager.h"
#include "platform/WeakCallback.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {
// The empty state: a picture centred at (160, 180) and its text centred 33 pt under the
// picture's bottom edge.
constexpr ui::Size kFollowedEmptyPictureSize{138, 121};
// In the table's coordinates, and fixed: unlike the text, the picture does not follow the table's
// width.
constexpr ui::Point kFollowedEmptyPictureCentre{160, 180};
constexpr ui::Size kFollowedEmptyTextSize{160, 20};
constexpr double kFollowedEmptyTextBelowPicture = 33;
constexpr double kFollowedEmptyTextFontSize = 16;
constexpr ui::Color kFollowedEmptyTextColour = ui::Color::rgb255(141, 141, 141);
}  // namespace

FollowedListViewController::FollowedListViewController(std::string layoutName)
    : SmartRefreshTableViewController(std::move(layoutName)) {}

// The list's requests hold it weakly: once it is gone none of them is answered.
FollowedListViewController::~FollowedListViewController() = default;

std::weak_ptr<FollowedListViewController> FollowedListViewController::weakSelf() {
  // Works only while a shared_ptr owns the list, so it must not be called from a constructor.
  return std::static_pointer_cast<FollowedListViewController>(shared_from_this());
}

void FollowedListViewController::viewDidLoad() {
  SmartRefreshTableViewController::viewDidLoad();
  loadLocalCacheData();
}

void FollowedListViewController::viewWillDisappear(bool animated) {
  // An open delete button is closed on leaving, so it is not still open when the page returns.
  if (smartRefreshTableView_) smartRefreshTableView_->hideDeleteConfirmation();
  SmartRefreshTableViewController::viewWillDisappear(animated);
}

void FollowedListViewController::loadLocalCacheData() {
  const auto weak = weakSelf();
  // The list is also passed as the request's target, weakly, so a pending request does not keep a
  // closed page alive.
  sendListRequest(true, weak, platform::bindWeak(weak, &FollowedListViewController::loadLocalCacheDataSuccess),
                  platform::bindWeak(weak, &FollowedListViewController::loadLocalCacheDataFail));
}

void FollowedListViewController::sendNetRequestToServer() {
  const auto weak = weakSelf();
  sendListRequest(false, weak, platform::bindWeak(weak, &FollowedListViewController::listRequestSuccess),
                  platform::bindWeak(weak, &FollowedListViewController::listRequestFail));
}

void FollowedListViewController::loadLocalCacheDataSuccess(const ResponsePtr& response) {
  hideWaitingHUD();
  // The cache can answer after the server, and its older rows would then replace the newer ones.
  if (serverAnswered_) return;
  requestSuccess(response);
  // The empty state is not touched here: an empty cache says nothing about the server, so the
  // picture waits for the server's answer.
  reloadRows();
}

void FollowedListViewController::loadLocalCacheDataFail(const ResponsePtr& response) {
  hideWaitingHUD();
  if (serverAnswered_) return;
  // A cache miss raises no alert, as the server's list may still come.
  requestFail(response);
}

void FollowedListViewController::listRequestSuccess(const ResponsePtr& response) {
  serverAnswered_ = true;
  hideWaitingHUD();
  requestSuccess(response);
  reloadRows();
  responseWithNOData();
}

void FollowedListViewController::listRequestFail(const ResponsePtr& response) {
  // A failure counts as an answer too, so a cache answer that comes later is ignored from here on.
  serverAnswered_ = true;
  hideWaitingHUD();
  requestFail(response);
  reloadRows();
  // Rows still held stay on show; with none, the empty picture appears together with the alert.
  responseWithNOData();
  // Without a response there is no error text to pass on, so the alert gets none.
  showAutoDismissTextAlert(response ? std::optional<std::string>(response->errorInfo) : std::nullopt,
                           smartRefreshTableView_);
}

void FollowedListViewController::reloadRows() {
  if (smartRefreshTableView_) smartRefreshTableView_->reloadData();
}

size_t FollowedListViewController::rowCount() const { return responseDataArray_ ? responseDataArray_->size() : 0; }

namespace {

// The list's rows are the data service's parsed records; a row of another kind reads as none.
template <class Row>
std::shared_ptr<Row> recordAt(const std::optional<std::vector<std::any>>& rows, size_t row) {
  // Covers the time before the first answer, when there is no array, as well as a row past the
  // end.
  if (!rows || row >= rows->size()) return nullptr;
  // The stored type must be exactly shared_ptr<Row>; asking for a room in an anchors' list gives
  // null and does not throw.
  const auto* record = std::any_cast<std::shared_ptr<Row>>(&(*rows)[row]);
  return record ? *record : nullptr;
}

}  // namespace

std::shared_ptr<UserItem> FollowedListViewController::userRow(size_t row) const {
  return recordAt<UserItem>(responseDataArray_, row);
}

std::shared_ptr<QVRoomItem> FollowedListViewController::roomRow(size_t row) const {
  return recordAt<QVRoomItem>(responseDataArray_, row);
}

void FollowedListViewController::responseWithNOData() {
  const auto table = smartRefreshTableView_;
  if (!table) return;
  // Both views are dropped once rows exist, so a later empty list builds them anew.
  if (rowCount() > 0) {
    if (emptyPicture_) emptyPicture_->removeFromSuperview();
    if (emptyLabel_) emptyLabel_->removeFromSuperview();
    emptyPicture_ = nullptr;
    emptyLabel_ = nullptr;
    return;
  }
  // Already on show: repeated empty answers would otherwise stack more pictures and labels.
  if (emptyPicture_) return;
  // The frame comes from the centre: 160 - 138 / 2 = 91 and 180 - 121 / 2 = 119.5 for the top left
  // corner.
  emptyPicture_ =
      std::make_shared<ui::ImageView>(ui::Rect{kFollowedEmptyPictureCentre.x - kFollowedEmptyPictureSize.width / 2,
                                               kFollowedEmptyPictureCentre.y - kFollowedEmptyPictureSize.height / 2,
                                               kFollowedEmptyPictureSize.width, kFollowedEmptyPictureSize.height});
  emptyPicture_->setImage(KuvSkinManager::sharedManager().imageNamed("personal_attention_null"));
  emptyPicture_->setTag(kEmptyPictureTag);
  // The picture ends at 119.5 + 121 = 240.5, so the text's centre is at 273.5 and its top at
  // 263.5. In a table 320 wide its left edge is (320 - 160) / 2 = 80.
  const double textCentreY = emptyPicture_->frame().maxY() + kFollowedEmptyTextBelowPicture;
  emptyLabel_ = std::make_shared<ui::Label>(ui::Rect{(table->bounds().width() - kFollowedEmptyTextSize.width) / 2,
                                                     textCentreY - kFollowedEmptyTextSize.height / 2,
                                                     kFollowedEmptyTextSize.width, kFollowedEmptyTextSize.height});
  emptyLabel_->setBackgroundColor(ui::Color::clear());
  emptyLabel_->setFont(ui::Font::systemFont(kFollowedEmptyTextFontSize));
  emptyLabel_->setTextColor(kFollowedEmptyTextColour);
  emptyLabel_->setTextAlignment(ui::TextAlignment::Center);
  emptyLabel_->setText(emptyText());
  emptyLabel_->setTag(kEmptyTextTag);
  // Added to the table itself, so both views scroll with it.
  table->addSubview(emptyPicture_);
  table->addSubview(emptyLabel_);
}

bool FollowedListViewController::showsEmptyState() const { return emptyPicture_ && emptyPicture_->superview(); }

std::string FollowedListViewController::emptyStateText() const { return emptyLabel_ ? emptyLabel_->text() : ""; }

int FollowedListViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(rowCount());
}

std::shared_ptr<ui::TableViewCell> FollowedListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath indexPath) {
  // The cast gives null both for an empty reuse queue and for a cell of another class; either way
  // a new cell is made.
  auto cell = std::dynamic_pointer_cast<CollectionListCell>(
      table.dequeueReusableCellWithIdentifier(CollectionListCell::kReuseIdentifier));
  if (!cell) cell = CollectionListCell::make();
  // The table still gets a cell when the layout cannot be loaded, only without content.
  if (!cell) return std::make_shared<ui::TableViewCell>(CollectionListCell::kReuseIdentifier);
  const auto row = static_cast<size_t>(indexPath.row);
  // With 3 rows the line goes to row 2. Adding one to the row avoids rowCount() - 1, which would
  // wrap round at zero rows.
  if (row + 1 == rowCount()) cell->addCustomSeparateLine();
  if (row < rowCount()) fillCell(*cell, row);
  return cell;
}

std::optional<double> FollowedListViewController::heightForRowAtIndexPath(ui::TableView& /*table*/,
                                                                          ui::IndexPath /*indexPath*/) {
  return CollectionListCell::kRowHeight;
}

void FollowedListViewController::didSelectRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath indexPath) {
  // Checked before the row is looked at, so without a network no room screen opens.
  if (!checkNetIsEnable()) {
    showAutoDismissTextAlert(std::string(kNoNetwork), smartRefreshTableView_);
    return;
  }
  const auto row = static_cast<size_t>(indexPath.row);
  // The table may hold an index from before the rows changed; such a tap does nothing. A negative
  // row turns into a huge size_t and fails the same test.
  if (row < rowCount()) enterRow(row);
}

bool FollowedListViewController::canEditRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath /*indexPath*/) {
  return true;
}

std::optional<std::string> FollowedListViewController::titleForDeleteConfirmationButton(ui::TableView& /*table*/,
                                                                                        ui::IndexPath /*indexPath*/) {
  return std::string(kRemoveTitle);
}

void FollowedListViewController::commitEditingStyle(ui::TableView& /*table*/, ui::TableViewCellEditingStyle style,
                                                    ui::IndexPath indexPath) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  const auto row = static_cast<size_t>(indexPath.row);
  // Remembered for removalRequestSuccess(), as the handler receives only the response and not the
  // row.
  deleteRow_ = row;
  if (row >= rowCount()) return;
  // Put up before the request goes out, so the handler's hide always follows the show. Both
  // handlers take it down first.
  showWaitingHUD();
  const auto weak = weakSelf();
  sendRemovalRequest(row, weak, platform::bindWeak(weak, &FollowedListViewController::removalRequestSuccess),
                     platform::bindWeak(weak, &FollowedListViewController::removalRequestFail));
}

void FollowedListViewController::removalRequestSuccess(const ResponsePtr& response) {
  hideWaitingHUD();
  // The rows may have been replaced while the request ran, so the index is checked again before
  // the erase.
  if (deleteRow_ && responseDataArray_ && *deleteRow_ < responseDataArray_->size()) {
    responseDataArray_->erase(responseDataArray_->begin() + static_cast<std::ptrdiff_t>(*deleteRow_));
  }
  if (rowCount() > 0) {
    reloadRows();
    // Rows are left at this point, so this call only clears an empty state that may still be
    // there.
    responseWithNOData();
  } else {
    // The page emptied: the server may have more rows on it now.
    sendNetRequestToServer();
  }
  // Called after the local row is gone, so whoever the subclass notifies finds the list already
  // shortened.
  removalConfirmed(response);
}

void FollowedListViewController::removalRequestFail(const ResponsePtr& /*response*/) {
  hideWaitingHUD();
  // The rows were not touched when the request went out, so a failure has nothing to restore and
  // only shows its text.
  showWaitingHUDWithText(kRemoveFailed, static_cast<float>(kRemoveFailedSeconds));
}
