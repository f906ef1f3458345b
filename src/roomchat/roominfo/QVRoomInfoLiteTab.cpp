/*
 * Runs the room's user list tab: room list changes come in through onUserListChanged, are copied
 * into list_, and reach the table through its data source calls. list_ decides folding, row
 * heights and pending manager actions, and the tab turns its answers into table reloads, scrolls
 * and deletions. Taps on a row's buttons pass login, own-user and guest checks before going to the
 * delegate or to the room's members object. A mute or kick changes the rows at once and is then
 * held against a deadline by watchManagerActions. Objects must come from make, since the view
 * callbacks use portraits_ without a null check.
 */
#include "roomchat/roominfo/QVRoomInfoLiteTab.h"

#include "dataservice/SystemRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Screen.h"
#include "roomchat/common/LoginPrompt.h"
#include "roomchat/roominfo/PackagePictures.h"
#include "roomkit/RoomNotifications.h"
#include "screens/AsyncImageView.h"

namespace ui = platform::ui;

namespace {

// Used both to schedule and to cancel the delayed call, so the two places must keep using the same
// key.
constexpr char kExpireManagerActions[] = "expireManagerActions";
constexpr char kLoginLabel[] = "房间用户列表";
constexpr char kListLabel[] = "用户列表";

void logEvent(const std::string& name, const std::string& label) {
  platform::Analytics::shared().event(name, {{"label", label}});
}

bool isLoggedIn() { return UserManager::shareUserManager().isLogin(); }

}  // namespace

// Construction has two steps because a weak pointer to the tab exists only once a shared_ptr owns
// it, so the constructor cannot set up the portraits or the observer. Both get weak references, so
// neither keeps the tab alive. Without a context or members object the tab is still built, but it
// observes nothing.
std::shared_ptr<QVRoomInfoLiteTab> QVRoomInfoLiteTab::make(RoomContextPtr context, RoomFollowState collectionBtnState) {
  auto tab = std::make_shared<QVRoomInfoLiteTab>(std::move(context), collectionBtnState);
  const std::weak_ptr<QVRoomInfoLiteTab> weak = tab;
  tab->portraits_ = RoomUserPortraits::make(std::weak_ptr<RoomUserPortraitsHost>(weak));
  if (tab->context_ && tab->context_->members) {
    tab->usersChanged_ =
        tab->context_->members->observeUsersList(platform::bindWeak(weak, &QVRoomInfoLiteTab::onUserListChanged));
  }
  return tab;
}

QVRoomInfoLiteTab::QVRoomInfoLiteTab(RoomContextPtr context, RoomFollowState collectionBtnState)
    : QVRoomInfoLiteViewController(kLayoutName), context_(std::move(context)), btnStateType_(collectionBtnState) {}

// Delayed calls are registered under this object's address, so they are cancelled before that
// address stops being valid.
QVRoomInfoLiteTab::~QVRoomInfoLiteTab() { platform::RunLoop::main().cancelPerforms(this); }

const ui::LayoutBindings& QVRoomInfoLiteTab::layoutBindings() const {
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<QVRoomInfoLiteTab>().outlet("listTableView", &QVRoomInfoLiteTab::listTableView_);
  return table;
}

// Gives an empty list both when the room has no list yet and when the list is empty. Code that
// must tell the two apart, as viewDidLoad does, asks usersList() itself.
RoomMembers::UserList QVRoomInfoLiteTab::roomUsers() const {
  if (!context_ || !context_->members) return {};
  return context_->members->usersList().value_or(RoomMembers::UserList{});
}

// ---- View ------------------------------------------------------------------------------------------

void QVRoomInfoLiteTab::viewDidLoad() {
  QVRoomInfoLiteViewController::viewDidLoad();
  if (listTableView_) {
    listTableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    listTableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    listTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
  }
  headerView_ = QVRoomLiteHeaderView::make();
  if (headerView_) {
    // loadRoomInfo and loadCollectionBtnStateWithType return early while there is no header, so
    // calls made before the view loads draw nothing. Running both here fills the new header from
    // the room and from btnStateType_.
    loadRoomInfo();
    loadCollectionBtnStateWithType(btnStateType_);
    headerView_->setDelegate(std::static_pointer_cast<QVRoomLiteHeaderViewDelegate>(self()));
    if (listTableView_) listTableView_->setTableHeaderView(headerView_);
  }
  // The fold is dropped before the rows are replaced, so a freshly loaded view starts with no row
  // folded out.
  list_.clearSelection();
  const auto users = context_ && context_->members ? context_->members->usersList() : std::nullopt;
  if (!users) showEmptyLabelIfNeeded(true);
  list_.replace(users.value_or(RoomMembers::UserList{}));
}

void QVRoomInfoLiteTab::viewDidAppear(bool animated) {
  QVRoomInfoLiteViewController::viewDidAppear(animated);
  isRoomInfoViewAppear_ = true;
  // The rows on screen are the ones the pass looks at: lay the table out first if it has not been.
  if (listTableView_) listTableView_->layoutIfNeeded();
  // Rows that are already on screen cause no scroll callback, so the first portrait pass has to be
  // started here. The appear flag is set before it because the portraits object can read that flag
  // through its host interface.
  portraits_->getVisibleListTableViewMoreCellDic();
}

void QVRoomInfoLiteTab::viewDidDisappear(bool animated) {
  QVRoomInfoLiteViewController::viewDidDisappear(animated);
  isRoomInfoViewAppear_ = false;
}

void QVRoomInfoLiteTab::viewDidUnload() {
  platform::Log::info("[%s]", "viewDidUnload");
  // This calls reset() on the portraits object, which itself stays alive for the next load. The
  // lines below instead release the pointers, and viewDidLoad fills the header and the list again.
  portraits_->reset();
  headerView_.reset();
  listTableView_.reset();
  emptyLabel_.reset();
  list_ = RoomAudienceList();
  QVRoomInfoLiteViewController::viewDidUnload();
}

// ---- The room screen's calls -------------------------------------------------------------------------

void QVRoomInfoLiteTab::loadRoomInfo() {
  if (!headerView_ || !context_ || !context_->members) return;
  const auto& members = *context_->members;
  if (auto picture = headerView_->asyncImageView()) {
    picture->loadImageByImageViewWithUrl(members.currentRoomUrlString(), true, true);
  }
  if (auto id = headerView_->roomIdLabel()) id->setText(members.currentRoomID());
  const std::string name = members.currentRoomName();
  // An empty room name leaves the label's present text in place, whereas the id above is written
  // whatever its value.
  if (auto label = headerView_->roomNameLabel(); label && !name.empty()) label->setText(name);
}

void QVRoomInfoLiteTab::loadCollectionBtnStateWithType(RoomFollowState type) {
  if (!headerView_) return;
  const auto& button = headerView_->btnClickToCollection();
  const auto& spinner = headerView_->collectoinActivity();
  // Button and spinner exclude each other: a settled state shows the button and stops the spinner,
  // and kBusy does the reverse. Any other value leaves both as they are.
  if (type == RoomFollowState::kNotFollowed || type == RoomFollowState::kFollowed) {
    const bool collected = type == RoomFollowState::kFollowed;
    if (button) {
      button->setHidden(false);
      button->setBackgroundImage(
          packagePicture(collected ? "live_collectionbtn_cancel_normal@2x.png" : "live_collectionbtn_normal@2x.png"),
          ui::ControlStateNormal);
      button->setBackgroundImage(packagePicture(collected ? "live_collectionbtn_cancel_highlight@2x.png"
                                                          : "live_collectionbtn_highlight@2x.png"),
                                 ui::ControlStateHighlighted);
    }
    if (spinner) {
      spinner->stopAnimating();
      spinner->setHidden(true);
    }
  } else if (type == RoomFollowState::kBusy) {
    if (button) button->setHidden(true);
    if (spinner) {
      spinner->setHidden(false);
      spinner->startAnimating();
    }
  }
}

void QVRoomInfoLiteTab::updateTableViewData() {
  if (listTableView_) listTableView_->reloadData();
}

// ---- The room's list ----------------------------------------------------------------------------------

void QVRoomInfoLiteTab::onUserListChanged() {
  const auto users = roomUsers();
  // The count is taken from the room's list, not from list_, and is sent before the visibility
  // check. With 12 users in the room, a hidden tab still reports 12 and then returns without
  // touching its rows.
  if (auto d = delegate()) d->receiveUserListChangedWithCount(static_cast<int64_t>(users.size()));
  // A hidden tab keeps its copy; the next change while it is shown brings it up to date.
  if (!isRoomInfoViewAppear_ || !listTableView_) return;
  refreshRowsFromRoom();
}

void QVRoomInfoLiteTab::refreshRowsFromRoom() {
  // The visible row numbers belong to the old rows, so they are read before list_ is replaced and
  // the table reloaded.
  const auto visible = visibleRows();
  list_.replace(roomUsers());
  // The fold is found again before the rows are asked for, so each row is set up folded as it
  // ends up (the table asks for its cells at once).
  const auto work = list_.findSelectionAgain(visible);
  listTableView_->reloadData();
  // Row reloads and scrolling come after reloadData, when the table already counts the new rows;
  // the numbers in work refer to the new list.
  applyTableWork(work);
  showEmptyLabelIfNeeded(list_.count() == 0);
}

std::vector<int> QVRoomInfoLiteTab::visibleRows() {
  std::vector<int> rows;
  if (!listTableView_) return rows;
  for (const auto& path : listTableView_->indexPathsForVisibleRows()) rows.push_back(path.row);
  return rows;
}

// Carries out what list_ asked for, after a tap or a refresh. Row numbers outside the list are
// dropped: with 5 rows and reloadRows of 2 and 7, only row 2 is reloaded.
void QVRoomInfoLiteTab::applyTableWork(const RoomAudienceList::TableWork& work) {
  if (!listTableView_) return;
  std::vector<ui::IndexPath> paths;
  for (int row : work.reloadRows) {
    if (row >= 0 && static_cast<size_t>(row) < list_.count()) paths.push_back(ui::IndexPath{0, row});
  }
  if (!paths.empty()) {
    listTableView_->reloadRowsAtIndexPaths(
        paths, work.animated ? ui::TableViewRowAnimation::Automatic : ui::TableViewRowAnimation::None);
  }
  // The cast also rejects negative rows, since -1 becomes the largest size_t and is never below
  // the count.
  if (work.scrollToMiddle && static_cast<size_t>(*work.scrollToMiddle) < list_.count()) {
    listTableView_->scrollToRowAtIndexPath(ui::IndexPath{0, *work.scrollToMiddle}, ui::TableViewScrollPosition::Middle,
                                           true);
  }
}

void QVRoomInfoLiteTab::showEmptyLabelIfNeeded(bool empty) {
  if (!empty) {
    // The label only leaves the view and stays in emptyLabel_, so the next empty list reuses it.
    if (emptyLabel_) emptyLabel_->removeFromSuperview();
    return;
  }
  auto root = view();
  if (!emptyLabel_) {
    emptyLabel_ = std::make_shared<ui::Label>();
    emptyLabel_->setTag(kEmptyLabelTag);
    emptyLabel_->setFont(ui::Font::systemFont(18));
    emptyLabel_->setTextColor(ui::Color::rgb255(150, 152, 158));
    emptyLabel_->setTextAlignment(ui::TextAlignment::Center);
    emptyLabel_->setText(kEmptyText);
  }
  const double width = root->bounds().size.width;
  // On a screen 568 points high the centre is (568 - 407) / 2 + 91 = 171.5, so the 30 point label
  // starts at 156.5.
  const double centreY = (ui::Screen::main().bounds().size.height - kEmptyLabelScreenInset) / 2 + kEmptyLabelOffset;
  emptyLabel_->setFrame(ui::Rect{0, centreY - 15, width, 30});
  if (emptyLabel_->superview() != root) root->addSubview(emptyLabel_);
  // Being a sibling of the other subviews, the label could end up behind one of them, so it is
  // raised each time it is shown.
  root->bringSubviewToFront(emptyLabel_.get());
}

// ---- Table ------------------------------------------------------------------------------------------

int QVRoomInfoLiteTab::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(list_.count());
}

std::shared_ptr<ui::TableViewCell> QVRoomInfoLiteTab::cellForRowAtIndexPath(ui::TableView& table,
                                                                            ui::IndexPath indexPath) {
  // The cast gives null both when no cell is waiting for reuse and when the cell has another type;
  // either way a new one is made. If that fails too, a plain cell is returned, so the table never
  // receives null.
  auto cell =
      std::dynamic_pointer_cast<RoomUserListTableCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
  if (!cell) {
    cell = RoomUserListTableCell::make(kCellIdentifier);
    if (!cell) return std::make_shared<ui::TableViewCell>(kCellIdentifier);
    cell->setDelegate(std::static_pointer_cast<RoomUserListTableCellDelegate>(self()));
  }
  if (auto user = list_.userAt(indexPath.row)) {
    cell->loadCellDataWithItem(user);
    // Only users whose item has no portrait path get here. The call is made even when no path is
    // known, with an empty string, so that the cell is told about this user too.
    if (user->userListIConImgPath.empty()) {
      const auto* known = portraits_->knownPath(user->userID);
      cell->loadUserIconWithImagePath(known ? *known : std::string());
    }
  }
  // Cells are reused, so both fold calls run for every row and not just for the open one. They
  // take opposite meanings: for the selected row, hide gets false and show gets true.
  const bool foldedOut = indexPath.row == list_.currentSelectedIndex();
  cell->configExtendViewHideState(!foldedOut);
  cell->isExtendViewShow(foldedOut);
  if (indexPath.row == 0) cell->hideTopLine();
  return cell;
}

std::optional<double> QVRoomInfoLiteTab::heightForRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath indexPath) {
  // The height comes from the same object that holds the fold, so reloading a tapped row also
  // picks up its new height.
  return list_.heightOfRow(indexPath.row);
}

void QVRoomInfoLiteTab::didSelectRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath indexPath) {
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= list_.count()) return;
  applyTableWork(list_.tapRow(indexPath.row));
}

// Sends a tap reported by the cell down the same path as a table selection. A cell that is no
// longer in the table has no index path and is ignored.
void QVRoomInfoLiteTab::selectRowAtCell(RoomUserListTableCell& cell) {
  if (!listTableView_) return;
  if (auto path = listTableView_->indexPathForCell(cell)) didSelectRowAtIndexPath(*listTableView_, *path);
}

void QVRoomInfoLiteTab::scrollViewDidEndDecelerating(ui::ScrollView& /*scrollView*/) {
  portraits_->getVisibleListTableViewMoreCellDic();
}

void QVRoomInfoLiteTab::scrollViewDidEndDragging(ui::ScrollView& /*scrollView*/, bool decelerate) {
  // When the list keeps gliding, scrollViewDidEndDecelerating runs the pass once it stops; running
  // it here as well would do it twice for one scroll.
  if (!decelerate) portraits_->getVisibleListTableViewMoreCellDic();
}

// ---- Per-user actions ---------------------------------------------------------------------------------

bool QVRoomInfoLiteTab::isOwnUser(const UserItem& user) const {
  const auto own = UserManager::shareUserManager().userItem();
  return own && user.userID == own->userID;
}

// Unlike the other three row actions, this one asks for no login here; anyone but the own user is
// passed on to the delegate.
void QVRoomInfoLiteTab::usersendGiftWithItem(const std::shared_ptr<UserItem>& user) {
  if (!user) return;
  logEvent("sendGift", kListLabel);
  if (isOwnUser(*user)) {
    showAutoDismissTextAlert("不能送自己礼物哦,把这个礼物送给其他麦上用户吧", view());
    return;
  }
  if (auto d = delegate()) d->receiveSendGiftActionToUser(user);
}

void QVRoomInfoLiteTab::usersendTxtWithUserItem(const std::shared_ptr<UserItem>& user) {
  if (!user) return;
  logEvent("sendMsg", kListLabel);
  if (!isLoggedIn()) {
    showLoginPrompt();
    return;
  }
  if (isOwnUser(*user)) {
    showAutoDismissTextAlert("不能对自己发送消息哦，快去搭讪其他麦上用户吧", view());
    return;
  }
  if (auto d = delegate()) d->receiveSendTxtActionToUser(user);
}

// The checks run from login to own user to guest to the room's own answer, and each one returns
// before list_ is changed. Only an accepted request is recorded with a deadline.
void QVRoomInfoLiteTab::forbidUserTalkWithUserItem(const std::shared_ptr<UserItem>& user, RoomUserListTableCell& cell) {
  if (!user) return;
  if (!isLoggedIn()) {
    showLoginPrompt();
    return;
  }
  if (isOwnUser(*user)) {
    // The wording follows the room's current record of the user, not the item in the row. A user
    // missing from the room gets the same text as one who is already muted.
    const auto own = context_ && context_->members ? context_->members->userWithId(user->userID) : nullptr;
    showRefusal(own && own->canSendTextMessage() ? "无权限对此用户禁言" : "无权限对此用户解除禁言");
    return;
  }
  if (RoomAudienceList::isGuestId(user->userID)) {
    showRefusal("无法将游客禁言");
    return;
  }
  // Read once, before the request, because it sets the direction of the change and the wording
  // after it. If true, a mute is requested and the success text speaks of forbidding; if false,
  // both speak of lifting it.
  const bool wasAllowed = user->canSendTextMessage();
  if (!context_ || !context_->members || !context_->members->controlUserSendTextWithUserId(user->userID, wasAllowed)) {
    showRefusal(wasAllowed ? "无权限对此用户禁言" : "无权限对此用户解除禁言");
    return;
  }
  logEvent("clickForbidTextButton", "禁言");
  list_.forbidSent(user, platform::RunLoop::main().now() + platform::seconds(RoomAudienceList::kConfirmationSeconds));
  showAutoDismissTextAlert(wasAllowed ? "禁止文本聊天成功" : "解除禁止文本聊天成功");
  if (listTableView_) {
    // The row is found through the cell, so nothing is reloaded if that cell has left the table.
    if (auto path = listTableView_->indexPathForCell(cell)) reloadRow(path->row);
  }
  watchManagerActions();
}

void QVRoomInfoLiteTab::kickUserOutRoomWithUserItem(const std::shared_ptr<UserItem>& user,
                                                    RoomUserListTableCell& cell) {
  if (!user) return;
  if (!isLoggedIn()) {
    showLoginPrompt();
    return;
  }
  if (isOwnUser(*user)) {
    showRefusal("无权限将此用户踢出房间");
    return;
  }
  if (RoomAudienceList::isGuestId(user->userID)) {
    showRefusal("无法将游客踢出房间");
    return;
  }
  if (!context_ || !context_->members || !context_->members->kickUserOutRoomWithUserId(user->userID, kKickReason)) {
    showRefusal("无权限将此用户踢出房间");
    return;
  }
  logEvent("clickKickOutButton", "踢出房间");
  // The row number is looked up before kickSent changes the list, as the deletion below needs the
  // user's old position.
  const auto row = list_.rowOfUser(user->userID);
  list_.kickSent(user->userID,
                 platform::RunLoop::main().now() + platform::seconds(RoomAudienceList::kConfirmationSeconds));
  // Folded directly on the cell, since its row is about to be deleted and the fold should not stay
  // open on it.
  cell.configExtendViewHideState(true);
  cell.isExtendViewShow(false);
  if (listTableView_) {
    if (row) listTableView_->deleteRowsAtIndexPaths({ui::IndexPath{0, *row}}, ui::TableViewRowAnimation::Fade);
    listTableView_->reloadData();
  }
  watchManagerActions();
}

void QVRoomInfoLiteTab::reloadRow(int row) {
  if (listTableView_ && row >= 0 && static_cast<size_t>(row) < list_.count()) {
    listTableView_->reloadRowsAtIndexPaths({ui::IndexPath{0, row}}, ui::TableViewRowAnimation::None);
  }
}

// Keeps at most one delayed call, set for the earliest deadline. It must run after each change
// that adds a deadline, and it runs again after each expiry until list_ has none left.
void QVRoomInfoLiteTab::watchManagerActions() {
  auto& loop = platform::RunLoop::main();
  loop.cancelPerforms(this, kExpireManagerActions);
  const auto next = list_.nextDeadline();
  if (!next) return;
  // A deadline 2 seconds ahead gives a delay of 2 seconds; one that has already passed gives zero
  // instead of a negative delay.
  const auto delay = std::max(platform::Duration::zero(), *next - loop.now());
  loop.performAfterDelay(self(), kExpireManagerActions, delay, [](QVRoomInfoLiteTab& tab) {
    // Not confirmed in time: refused. The rows come back from the room's last list.
    if (tab.list_.expire(platform::RunLoop::main().now())) {
      tab.updateTableViewData();
      tab.showEmptyLabelIfNeeded(tab.list_.count() == 0);
    }
    tab.watchManagerActions();
  });
}

// ---- Header and alerts --------------------------------------------------------------------------------

void QVRoomInfoLiteTab::saveRoomName() {
  logEvent("addFavorite", "房间用户列表收藏");
  // A guest collects nothing: the tab's login prompt, and the button stays as it is.
  if (!isLoggedIn()) {
    showLoginPrompt();
    return;
  }
  // The spinner is shown before the delegate is told. If the delegate sets the new state during
  // the call, that state is then not covered by the spinner again.
  loadCollectionBtnStateWithType(RoomFollowState::kBusy);
  if (auto d = delegate()) d->receiveFollowRoomButtonPressedWithButtonType(btnStateType_);
}

void QVRoomInfoLiteTab::reportRoomName() {
  if (!isLoggedIn()) {
    showLoginPrompt();
    return;
  }
  reportSheet_ =
      std::make_shared<ui::ActionSheet>("举报信息", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "取消",
                                        std::nullopt, std::vector<std::string>{"法律擦边", "色情"});
  reportSheet_->showInView(view());
}

void QVRoomInfoLiteTab::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
  // 0 and 1 are the two report reasons; any other index, such as that of the cancel button, sends
  // nothing.
  if (buttonIndex != 0 && buttonIndex != 1) return;
  logEvent("reportRoom", sheet.buttonTitleAtIndex(buttonIndex));
  if (!checkNetIsEnable()) {
    showAutoDismissTextAlert("客官抱歉,网络加载失败,请检查您的网络设置...");
    return;
  }
  const std::string roomId = context_ && context_->members ? context_->members->currentRoomID() : std::string();
  // The answer is not read: a report is only sent.
  SystemRequests::sendReportRoomRequestWithRoomId(roomId, buttonIndex == 0 ? "1" : "2", weak_from_this(), {}, {});
  showAutoDismissTextAlert("感谢您的举报，我们会马上处理");
}

void QVRoomInfoLiteTab::showLoginPrompt() {
  // The leading :: selects the free function; without it the name would find this member, which
  // takes no arguments. lastAlert_ is weak and does not keep the alert alive.
  lastAlert_ = ::showLoginPrompt(std::static_pointer_cast<CommandAlertViewDelegate>(self()), kLoginAlertTag);
}

void QVRoomInfoLiteTab::showRefusal(const std::string& title) {
  auto alert = CommandAlertView::create(title, std::nullopt, std::static_pointer_cast<CommandAlertViewDelegate>(self()),
                                        CommandAlertView::kOneButtonType);
  if (!alert) return;
  // The separate tag makes commandAlert ignore this alert, so closing a refusal never leads to the
  // login step.
  alert->setTag(kRefusalAlertTag);
  alert->show();
  lastAlert_ = alert;
}

void QVRoomInfoLiteTab::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  // Only the right button of the login prompt goes on. The login screen is not opened here but
  // requested by a notification, so the tab needs no reference to it.
  if (alert.tag() != kLoginAlertTag || clickedBtnIndex != CommandAlertView::kRightButtonIndex) return;
  logEvent("login", kLoginLabel);
  platform::NotificationCenter::defaultCenter().post(GoToLoginControllerNotificationName);
}
