/*
 * Runs a table over a local copy of the room history. Loading wires the table to the controller
 * and asks the store for the rooms; a callback then fills the copy, settles the button and the
 * empty tip, and reloads the table. Swiping a row away asks the store first and edits the copy on
 * success, while a tap only reorders the copy and leaves the reload to the next appearance. The
 * row methods read straight from the copy, so a change to its length must be followed by a reload.
 */
#include "shell/history/BrowsingHistoryViewController.h"

#include <chrono>

#include "foundation/CLocaleNumbers.h"
#include "foundation/KuvSkinManager.h"
#include "platform/Analytics.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/history/HistoryVisiterTableCell.h"

namespace ui = platform::ui;

namespace {
// Picture and label share the centre line x = 160 (102 + 116 / 2 and 80 + 160 / 2), and the label
// starts 15 below the picture's bottom edge at 192 + 121 = 313. Move them together.
constexpr ui::Rect kVisitsTipPicture{102, 192, 116, 121};
constexpr ui::Rect kVisitsTipLabel{80, 328, 160, 20};
constexpr ui::Color kVisitsTipColour = ui::Color::rgb255(141, 141, 141);
constexpr ui::Color kVisitRowColour = ui::Color::rgb255(242, 236, 236);
constexpr ui::Color kCleanDisabledTitle = ui::Color::rgb255(210, 210, 210);

// Now in whole seconds since 1970, as a tapped row's time.
std::string nowInWholeSeconds() {
  // The cast drops the fraction, so 1.9 s after the epoch counts as 1.
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return clocale::fixed(static_cast<double>(seconds), 0);
}
}  // namespace

std::shared_ptr<BrowsingHistoryViewController> BrowsingHistoryViewController::make() {
  // viewDidLoad and the callbacks call shared_from_this, which needs a shared_ptr owner; a
  // controller built on the stack would fail there.
  return std::make_shared<BrowsingHistoryViewController>();
}

BrowsingHistoryViewController::BrowsingHistoryViewController()
    : BaseUIViewController(kLayoutName), hManager_(HistoryManager::make()) {}

const ui::LayoutBindings& BrowsingHistoryViewController::layoutBindings() const {
  using C = BrowsingHistoryViewController;
  // Built on the first call and shared by all instances, which works because it holds member
  // pointers and no object. The strings have to match the names used in the layout.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("cleanUpBtn", &C::cleanUpBtn_)
                                              .outlet("contentView", &C::contentView_)
                                              .outlet("historyTableView", &C::historyTableView_)
                                              .action("clickToCleanUpHistory:", &C::clickToCleanUpHistory)
                                              .action("clickToBack:", &C::clickToBack);
  return table;
}

void BrowsingHistoryViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  // The button stays off until the read has returned rooms, so an unread list cannot be cleared.
  setCleanBtnUserInteractionEnabled(false);
  if (historyTableView_) {
    const auto self = std::static_pointer_cast<BrowsingHistoryViewController>(shared_from_this());
    historyTableView_->setDataSource(self);
    historyTableView_->setDelegate(self);
  }
  loadVisiterHistoryData();
}

void BrowsingHistoryViewController::viewDidAppear(bool animated) {
  BaseUIViewController::viewDidAppear(animated);
  // Back from a room: the reordered list is shown (the flag stays set).
  if (needRefreshList_ && historyTableView_) historyTableView_->reloadData();
}

void BrowsingHistoryViewController::viewDidUnload() {
  // The view pointers are dropped but the rooms are kept. A store callback can still arrive after
  // this, which is why the methods test the table and the button for null before using them.
  contentView_ = nullptr;
  cleanUpBtn_ = nullptr;
  historyTableView_ = nullptr;
  emptyTipImgView_ = nullptr;
  emptyTipLabel_ = nullptr;
  BaseUIViewController::viewDidUnload();
}

void BrowsingHistoryViewController::loadVisiterHistoryData() {
  // The weak pointer keeps a pending read from prolonging the controller's life after the screen
  // is closed.
  const std::weak_ptr<BrowsingHistoryViewController> weak =
      std::static_pointer_cast<BrowsingHistoryViewController>(shared_from_this());
  hManager_->localVisterHistoryList(
      platform::bindWeak(weak, [](BrowsingHistoryViewController& self, std::vector<QVRoomItem> rooms) {
        self.historyListArray_ = std::move(rooms);
        self.listLoaded_ = true;
        if (self.historyListArray_.empty()) {
          self.showEmptyImgTip();
        } else {
          // Needed besides hideEmptyImgTip, which returns early when no tip is up, as on a first
          // load with rooms; the button would then stay disabled.
          self.setCleanBtnUserInteractionEnabled(true);
          self.hideEmptyImgTip();
        }
        if (self.historyTableView_) self.historyTableView_->reloadData();
      }));
}

void BrowsingHistoryViewController::setCleanBtnUserInteractionEnabled(bool enabled) {
  if (!cleanUpBtn_) return;
  // Touch handling, enabled state, title colour and background change together here, so callers
  // should not set one of them alone.
  cleanUpBtn_->setUserInteractionEnabled(enabled);
  cleanUpBtn_->setEnabled(enabled);
  cleanUpBtn_->setTitleColor(enabled ? ui::Color::white() : kCleanDisabledTitle, ui::ControlStateNormal);
  cleanUpBtn_->setBackgroundImage(
      KuvSkinManager::sharedManager().imageNamed(enabled ? "button_box_image_normal" : "Index_cleanUpBtn_disabled"),
      ui::ControlStateNormal);
}

void BrowsingHistoryViewController::showEmptyImgTip() {
  // Picture and label are created and dropped as a pair, so testing the picture covers both. A
  // repeated call reuses them instead of stacking a second pair on the view.
  if (!emptyTipImgView_) {
    emptyTipImgView_ = std::make_shared<ui::ImageView>(kVisitsTipPicture);
    emptyTipImgView_->setImage(KuvSkinManager::sharedManager().imageNamed("Index_emptyHistory"));
    emptyTipLabel_ = std::make_shared<ui::Label>(kVisitsTipLabel);
    emptyTipLabel_->setTag(kEmptyTipLabelTag);
    emptyTipLabel_->setFont(ui::Font::systemFont(16));
    emptyTipLabel_->setTextColor(kVisitsTipColour);
    emptyTipLabel_->setTextAlignment(ui::TextAlignment::Center);
    emptyTipLabel_->setText(kEmptyTip);
    view()->addSubview(emptyTipImgView_);
    view()->addSubview(emptyTipLabel_);
  }
  setCleanBtnUserInteractionEnabled(false);
  view()->bringSubviewToFront(emptyTipImgView_.get());
}

void BrowsingHistoryViewController::hideEmptyImgTip() {
  if (!emptyTipImgView_) return;
  setCleanBtnUserInteractionEnabled(true);
  emptyTipImgView_->removeFromSuperview();
  if (emptyTipLabel_) emptyTipLabel_->removeFromSuperview();
  // Clearing the pointers makes showsEmptyTip() false and lets the next showEmptyImgTip build a
  // new pair.
  emptyTipImgView_ = nullptr;
  emptyTipLabel_ = nullptr;
}

void BrowsingHistoryViewController::clickToCleanUpHistory(ui::Control& /*sender*/) {
  // Nothing is deleted here: the controller passes itself as the alert's delegate, and the answer
  // comes back through commandAlert.
  auto alert = CommandAlertView::create(std::string(kClearAllTitle), std::nullopt,
                                        std::static_pointer_cast<BrowsingHistoryViewController>(shared_from_this()), 0);
  if (!alert) return;
  alert->setLeftButtonTitle("取消", std::nullopt, std::nullopt);
  alert->setRightButtonTitle("确定", std::nullopt, std::nullopt);
  alert->show();
}

void BrowsingHistoryViewController::commandAlert(CommandAlertView& /*alert*/, int64_t clickedBtnIndex) {
  if (clickedBtnIndex != CommandAlertView::kRightButtonIndex) return;
  hManager_->deleteAllLocalVisterHistory();
  historyListArray_.clear();
  // The list is already empty at this point, so the reload asks for 0 rows; showEmptyImgTip then
  // also disables the button.
  if (historyTableView_) historyTableView_->reloadData();
  showEmptyImgTip();
}

void BrowsingHistoryViewController::clickToBack(ui::Control& /*sender*/) { customPopViewController(); }

int BrowsingHistoryViewController::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(historyListArray_.size());
}

std::optional<double> BrowsingHistoryViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) {
  return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> BrowsingHistoryViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        ui::IndexPath indexPath) {
  auto cell =
      std::dynamic_pointer_cast<HistoryVisiterTableCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) cell = HistoryVisiterTableCell::make(kCellIdentifier);
  // Without a layout cell the table still gets a plain one, as the method has to return a cell. If
  // that one is later dequeued, the cast above yields null and the layout is tried again.
  if (!cell) return std::make_shared<ui::TableViewCell>(kCellIdentifier);
  const auto row = static_cast<size_t>(indexPath.row);
  if (row < historyListArray_.size()) cell->loadCellDataWithItem(historyListArray_[row]);
  return cell;
}

void BrowsingHistoryViewController::willDisplayCell(ui::TableView& /*table*/, ui::TableViewCell& cell,
                                                    ui::IndexPath /*indexPath*/) {
  cell.setBackgroundColor(kVisitRowColour);
}

bool BrowsingHistoryViewController::canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) { return true; }

void BrowsingHistoryViewController::commitEditingStyle(ui::TableView& /*table*/, ui::TableViewCellEditingStyle style,
                                                       ui::IndexPath indexPath) {
  // A negative row turns into a huge size_t, so the single upper bound check below rejects it too.
  const auto row = static_cast<size_t>(indexPath.row);
  if (style != ui::TableViewCellEditingStyle::Delete || row >= historyListArray_.size()) return;
  // The id is copied because the callback may run after the list has been reordered or shortened,
  // when the row number could point at a different room.
  const std::string roomId = historyListArray_[row].roomId.value_or("");
  const std::weak_ptr<BrowsingHistoryViewController> weak =
      std::static_pointer_cast<BrowsingHistoryViewController>(shared_from_this());
  // A row the store could not delete stays: it would be back the next time the list is read.
  hManager_->deleteVisterRoomWithId(roomId, [weak, roomId](bool deleted) {
    const auto self = weak.lock();
    if (!self || !deleted) return;
    // Matching by id removes every entry with that id, wherever it stands by now.
    std::erase_if(self->historyListArray_, [&](const QVRoomItem& room) { return room.roomId == roomId; });
    if (self->historyListArray_.empty()) self->showEmptyImgTip();
    if (self->historyTableView_) self->historyTableView_->reloadData();
  });
}

void BrowsingHistoryViewController::didSelectRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath indexPath) {
  const auto row = static_cast<size_t>(indexPath.row);
  if (row >= historyListArray_.size()) return;
  // Taken by value, since erase below would invalidate a reference into the vector. Tapping row 2
  // of A, B, C erases C and inserts it in front, giving C, A, B; the count stays 3, so the table's
  // row count remains right until viewDidAppear reloads it.
  QVRoomItem room = historyListArray_[row];
  room.roomTime = nowInWholeSeconds();
  historyListArray_.erase(historyListArray_.begin() + static_cast<std::ptrdiff_t>(row));
  historyListArray_.insert(historyListArray_.begin(), room);
  needRefreshList_ = true;
  platform::Analytics::shared().event("enterRoom", {{"label", "历史浏览"}});
  // The room screen receives its own copy, so changes it makes to the record do not reach the
  // list.
  enterLiveRoomWithRoomItem(std::make_shared<QVRoomItem>(room), std::nullopt);
}
