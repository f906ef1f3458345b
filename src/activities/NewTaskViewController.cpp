/*
 * Shows the newbie tasks in a table and handles what the user can do with them. Every reload,
 * whether from appearing or from a notification, goes through reloadTaskList, whose answer
 * replaces itemArray_, the array that all table callbacks read. Collecting a reward sends a
 * request, and its success refreshes the shared manager, notifies other screens and reloads this
 * one through its own observer. Tapping a row leads to the login alert, the login hub or a live
 * room.
 */
#include "activities/NewTaskViewController.h"

#include "activities/NewTaskManager.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserManager.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "roomkit/RoomRouter.h"

namespace ui = platform::ui;
using Screen = NewTaskViewController;

namespace {

constexpr char kRequestFailedText[] = "请求失败";
constexpr char kLoginFirstText[] = "请先登录！";
constexpr char kCollectingText[] = "领取中...";
constexpr char kRewardTitle[] = "领取成功！";
constexpr char kRewardFailedTitle[] = "领取失败！";
constexpr char kRewardFailedText[] = "这个时段的Kuv币已经疾驰一空了，下个时候请早点来";
constexpr char kLoginTitle[] = "请登录";

// One source shared by all instances of the screen, kept in a function-local static so that it
// exists whenever it is first set or read. It stays empty until setFirstRoomSource is called.
Screen::FirstRoomSource& firstRoomSource() {
  static Screen::FirstRoomSource source;
  return source;
}

}  // namespace

void Screen::setFirstRoomSource(FirstRoomSource source) { firstRoomSource() = std::move(source); }

// Observers are registered here because the weak binding needs a shared_ptr to the screen, which
// does not exist yet inside the constructor.
std::shared_ptr<Screen> Screen::make(std::shared_ptr<NewTaskManager> manager) {
  auto screen = std::make_shared<Screen>(std::move(manager));
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {receiveRewardSuccessNotification, TaskCompletedNotification}) {
    // The token is stored in the screen and the callback refers to it weakly, so observing does
    // not keep the screen alive.
    screen->observers_.push_back(center.observe(
        name, nullptr,
        platform::bindWeak(screen, [](Screen& self, const platform::Notification&) { self.reloadTaskList(); })));
  }
  return screen;
}

Screen::NewTaskViewController(std::shared_ptr<NewTaskManager> manager)
    : BaseUIViewController(kLayoutName), manager_(std::move(manager)) {}

Screen::~NewTaskViewController() = default;

const ui::LayoutBindings& Screen::layoutBindings() const {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<Screen>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("headImageView", &Screen::headImageView)
                                              .outlet("taskTableView", &Screen::taskTableView)
                                              .action("backButtonEvent:", &Screen::backButtonEvent);
  return table;
}

void Screen::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  if (!taskTableView) return;
  // The table calls back into this object for its rows and touches, so everything else here
  // depends on the table outlet being connected.
  const auto self = std::static_pointer_cast<Screen>(shared_from_this());
  taskTableView->setDataSource(self);
  taskTableView->setDelegate(self);
  taskTableView->setRowHeight(kRowHeight);
  if (headImageView) {
    // The picture is detached from its place in the layout before the table takes it over as
    // header, so that it scrolls with the rows.
    headImageView->removeFromSuperview();
    taskTableView->setTableHeaderView(headImageView);
  }
}

void Screen::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  // Runs on each appearance, not just the first, so returning from the login hub or a room fetches
  // fresh task states.
  reloadTaskList();
}

void Screen::backButtonEvent(ui::Control& /*sender*/) { customPopViewController(); }

void Screen::reloadTaskList() {
  KUV_ASSERT_MAIN_THREAD();
  // Both answer handlers hide this HUD, so a new way of ending the request must hide it too.
  showWaitingHUD();
  const auto self = std::static_pointer_cast<Screen>(shared_from_this());
  HomeIndexRequests::requestTaskListInfoDataWithTarget(self, platform::bindWeak(self, &Screen::taskListSucceeded),
                                                       platform::bindWeak(self, &Screen::taskListFailed));
}

// An empty list shows no rows and leaves the header as it was.
void Screen::taskListSucceeded(const ResponsePtr& response) {
  const auto list = newbieTasksOf(response);
  if (!list.empty() && headImageView) {
    // The header uses the banner of the first task alone; a task without one passes an empty
    // address.
    headImageView->loadImageByImageViewWithUrl(list.front().actBannerUrl.value_or(""), true, true);
  }
  // Replaced before reloadData, since the table reads its row count and contents from this array.
  itemArray_ = list;
  if (taskTableView) taskTableView->reloadData();
  hideWaitingHUD();
}

// The rows of the last successful answer stay on screen.
void Screen::taskListFailed(const ResponsePtr& /*response*/) {
  hideWaitingHUD();
  showAutoDismissTextAlert(std::string(kRequestFailedText));
}

int Screen::numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) {
  return static_cast<int>(itemArray_.size());
}

std::optional<double> Screen::heightForRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath /*indexPath*/) {
  return kRowHeight;
}

std::shared_ptr<ui::TableViewCell> Screen::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
  // The cast gives null when no row is available for reuse or it has another type; a new one is
  // then built from the layout.
  auto cell = std::dynamic_pointer_cast<NewTaskTableCell>(
      table.dequeueReusableCellWithIdentifier(NewTaskTableCell::kIdentifier));
  if (!cell) cell = NewTaskTableCell::make();
  // If the layout cannot be loaded, a plain cell is returned so that the table still gets one for
  // the row.
  if (!cell) return std::make_shared<ui::TableViewCell>(NewTaskTableCell::kIdentifier);
  cell->setDelegate(std::static_pointer_cast<Screen>(shared_from_this()));
  // A row index outside the current array leaves the cell unfilled instead of reading past the
  // end.
  if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < itemArray_.size()) {
    cell->loadDataWithNewbieTaskItem(itemArray_[static_cast<size_t>(indexPath.row)]);
  }
  return cell;
}

void Screen::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath) {
  // Done before any early return, so the row does not stay selected whatever the tap leads to.
  table.deselectRowAtIndexPath(indexPath, false);
  if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= itemArray_.size()) return;
  const auto& item = itemArray_[static_cast<size_t>(indexPath.row)];
  // Checked before the task's status: a guest gets the login alert for any row, even that of a
  // finished task.
  if (!UserManager::shareUserManager().isLogin()) {
    auto alert =
        CommandAlertView::create(kLoginTitle, std::nullopt, std::static_pointer_cast<Screen>(shared_from_this()), 0);
    if (!alert) return;
    alert->setTag(kLoginAlertTag);
    alert->setLeftButtonTitle("登录", std::nullopt, std::nullopt);
    alert->setRightButtonTitle("取消", std::nullopt, std::nullopt);
    alert->show();
    return;
  }
  // Finished tasks lead nowhere. Of the undone ones, only registration and follow-an-anchor have a
  // destination; the others ignore the tap.
  if (item.taskStatus != newbie_task::kNotDone) return;
  if (item.taskID == newbie_task::kRegistration) {
    openLoginHub();
  } else if (item.taskID == newbie_task::kFollowAnchor) {
    const auto first = firstRoomSource() ? firstRoomSource()() : std::nullopt;
    // No installed source, no first room, an empty room id and the id "0" all end here without
    // opening a room.
    if (!first || first->index_roomId.empty() || first->index_roomId == "0") return;
    // Only the id and name are copied from the home entry; the anchor's id is passed separately.
    auto room = std::make_shared<QVRoomItem>();
    room->roomId = first->index_roomId;
    room->roomName = first->index_roomName;
    enterLiveRoomWithRoomItem(room, first->index_anchorId);
  }
}

void Screen::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  // The reward alerts share this delegate, so the tag is compared as well as the index; closing
  // one of them must not open the login hub.
  if (alert.tag() == kLoginAlertTag && clickedBtnIndex == kLoginButtonIndex) openLoginHub();
}

void Screen::openLoginHub() {
  // A hub from a screen: its skip leads back to the task list.
  LoginRoute route;
  route.pushType = RemindLoginViewController::PushType::kScreen;
  // Nothing is pushed when the router has no screen for the route.
  if (auto hub = RoomRouter::shared().screenFor(route)) customPushViewController(hub);
}

void Screen::receiveButtonClick(const QVNewbieTaskItem& item) {
  if (!UserManager::shareUserManager().isLogin()) {
    showAutoDismissTextAlert(std::string(kLoginFirstText));
    return;
  }
  showWaitingHUDWithText(kCollectingText);
  // Kept until the answer arrives, because the success alert names the amount and takes it from
  // here, not from the response.
  qvCoinNumber_ = item.rewardNumber;
  const auto self = std::static_pointer_cast<Screen>(shared_from_this());
  // The activity id and the task id together tell the server which reward to collect; a missing
  // activity id is sent as an empty string.
  HomeIndexRequests::requestReveiceRewardWithTarget(self, platform::bindWeak(self, &Screen::rewardSucceeded),
                                                    platform::bindWeak(self, &Screen::rewardFailed),
                                                    item.act_id.value_or(""), item.taskID);
}

// The manager's flag is read before its new list answers: with no other reward waiting the task
// marks elsewhere go.
void Screen::rewardSucceeded(const ResponsePtr& /*response*/) {
  // The collecting HUD goes first, because the notification posted further down makes this screen
  // reload and raise a HUD of its own.
  hideWaitingHUD();
  manager_->requestTaskData();
  auto& center = platform::NotificationCenter::defaultCenter();
  if (!manager_->isHasNotReceive()) {
    center.post(hideTipsWithTaskStatusNotification);
    center.post(hideTipsViewWithTaskNotification);
  }
  // This screen observes the name itself, so the post also refreshes its rows and the collected
  // task's button changes.
  center.post(receiveRewardSuccessNotification);
  center.post(balanceChangedByRewardNotification);
  // A reward number of "50" reads "恭喜您获得任务奖励: 50Kuv币".
  showAlert(kRewardAlertTag, kRewardTitle, "恭喜您获得任务奖励: " + qvCoinNumber_ + "Kuv币");
}

void Screen::rewardFailed(const ResponsePtr& response) {
  hideWaitingHUD();
  // The server's own error text is preferred and disappears by itself; without one, a fixed
  // message is shown in an alert the user has to close.
  if (response && !response->errorInfo.empty()) {
    showAutoDismissTextAlert(response->errorInfo);
    return;
  }
  showAlert(kRewardFailedAlertTag, kRewardFailedTitle, kRewardFailedText);
}

// Builds an alert with a single button. The tag tells commandAlert which alert was answered, and
// this screen is the delegate for all of them.
void Screen::showAlert(int tag, const std::string& title, const std::string& message) {
  auto alert = CommandAlertView::create(title, message, std::static_pointer_cast<Screen>(shared_from_this()), 1);
  if (!alert) return;
  alert->setTag(tag);
  alert->setMiddleButtonTitle("知道了", std::nullopt, std::nullopt);
  alert->show();
}
