/*
 * Drives the task manager, the task screen and its rows against a fake HTTP service held by the
 * test environment. A test puts a task list on the service, opens the screen, waits until the list
 * is answered, then reads labels and buttons or taps a row. Two clocks run apart: the rows read
 * the fixture's `now` as wall time, while their timers follow the run loop, so a count-down needs
 * both moved. Notification logs record what was posted and in which order. The rows' clock, the
 * first-room source and the router are shared by the process, so the fixture puts them back when a
 * test ends.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "ActivityTestEnvironment.h"
#include "activities/NewTaskManager.h"
#include "activities/NewTaskTableCell.h"
#include "activities/NewTaskViewController.h"
#include "dataservice/QVRoomItem.h"
#include "platform/RunLoop.h"
#include "platform/ui/ProgressHUD.h"
#include "roomkit/RoomRouter.h"
#include "screens/CommandAlertView.h"
#include "support/NotificationLog.h"

namespace ui = platform::ui;
using nlohmann::ordered_json;

namespace {

// A local time of day on 1 January 2015.
std::chrono::system_clock::time_point at(int hours, int minutes, int seconds) {
  // Zeroed fields matter: month 0 is January, and tm_year counts from 1900, so 115 gives 2015.
  std::tm tm{};
  tm.tm_year = 115;
  tm.tm_mday = 1;
  tm.tm_hour = hours;
  tm.tm_min = minutes;
  tm.tm_sec = seconds;
  // A negative value lets mktime work out daylight saving itself, so the hour stays the local hour
  // asked for.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// State and reward travel as strings. The tests use state "0" for an open task, "1" for a reward
// waiting to be collected and "2" for one already collected.
ordered_json task(const std::string& id, const std::string& state, const std::string& reward = "100") {
  return {{"task_id", id}, {"task_name", "任务" + id}, {"state", state}, {"reward_num", reward}};
}

// The task list as the service sends it: the activity, the user and the header picture beside it.
std::string taskList(const ordered_json& tasks) {
  // The inner object is dumped to text first because the envelope takes its data as a string,
  // after the result code and the error text. Code "0" stands for success here; the refusal tests
  // send "301".
  return peers::HttpServicePeer::envelope(
      "0", "",
      ordered_json{{"act_id", "3"}, {"kuvkuv_id", "880001"}, {"url", "http://127.0.0.1:1/head.png"}, {"list", tasks}}
          .dump());
}

// A log built on this list sees both the hide-tips posts and the reward posts, so comparing its
// names also proves that none of the other listed ones was posted.
const std::vector<std::string> kTaskNews = {receiveRewardSuccessNotification, balanceChangedByRewardNotification,
                                            hideTipsWithTaskStatusNotification, hideTipsViewWithTaskNotification,
                                            TaskCompletedNotification};

struct NewbieTasksTest : ::testing::Test {
  ActivityTestEnvironment env;
  // Tests move the rows' time by assigning to this member; the clock installed in the constructor
  // reads it at each call.
  std::chrono::system_clock::time_point now = at(10, 0, 0);

  NewbieTasksTest() {
    // The lambda holds `this`, so it must not outlive the fixture. The destructor puts the system
    // clock back for that reason.
    NewTaskTableCell::clock() = [this] { return now; };
    setTasks(ordered_json::array());
  }
  ~NewbieTasksTest() override {
    NewTaskTableCell::clock() = systemWallClock();
    // Sources and routes set by a test capture its locals by reference. Emptying them here keeps a
    // later test from calling into a finished one.
    NewTaskViewController::setFirstRoomSource({});
    RoomRouter::shared() = RoomRouter{};
  }
  // The reply stays in place for later requests too, so a reload gets the same list unless a test
  // sets another.
  void setTasks(const ordered_json& tasks) {
    peers::HttpServicePeer::Reply reply;
    reply.body = taskList(tasks);
    env.service.setReply("/activity/gettasklist.do", reply);
  }
  size_t listRequests() const { return env.service.requestCount("/activity/gettasklist.do"); }
  // Both parts are needed for a count-down: the login flag, and the login time of day as
  // "HH:MM:SS" text under the key the rows use.
  static void logIn(const std::string& loginTime) {
    UserManager::shareUserManager().setIsLogin(true);
    platform::UserDefaults::standard().setString(NewTaskTableCell::kLoginTimeKey, loginTime);
  }
  // The task screen pushed, its first list answered.
  std::shared_ptr<NewTaskViewController> openScreen(const std::shared_ptr<NewTaskManager>& manager) {
    auto screen = NewTaskViewController::make(manager);
    // Taken before the push, so requests of an earlier screen in the same test cannot end the
    // wait. The HUD must be gone as well, since the request is counted before its answer has been
    // shown.
    const size_t before = listRequests();
    env.push(screen);
    EXPECT_TRUE(env.waitFor([&] { return listRequests() > before && !screen->HUD(); }));
    env.loop.runUntilIdle();
    return screen;
  }
  // Looks only at the window's direct subviews and gives the first visible alert, or null when
  // there is none.
  std::shared_ptr<CommandAlertView> shownAlert() const {
    for (const auto& v : env.window->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(v); alert && alert->isVisible()) return alert;
    }
    return nullptr;
  }
  std::shared_ptr<NewTaskTableCell> row(const NewTaskViewController& screen, int index) {
    return std::dynamic_pointer_cast<NewTaskTableCell>(screen.taskTableView->cellForRowAtIndexPath({0, index}));
  }
};

// The task asks for 900 s online. From 10:00:00 to 10:05:30 is 330 s, which leaves 570. A login at
// 23:58:00 read at 00:03:00 has wrapped past midnight: 300 s gone, 600 left. Exactly 900 s gives
// 0, longer stays at 0 instead of going negative, and an empty or unreadable login time gives 0
// too.
TEST_F(NewbieTasksTest, TheRemainingOnlineTimeCountsFromTheLoginTimeOfDay) {
  struct Case {
    const char* login;
    std::chrono::system_clock::time_point now;
    int remaining;
  };
  for (const auto& c :
       {Case{"10:00:00", at(10, 5, 30), 570}, Case{"10:00:00", at(11, 5, 30), 0}, Case{"23:58:00", at(0, 3, 0), 600},
        Case{"10:00:00", at(10, 15, 0), 0}, Case{"", at(10, 0, 1), 0}, Case{"ten o'clock", at(10, 0, 1), 0}}) {
    SCOPED_TRACE(c.login);
    EXPECT_EQ(NewTaskTableCell::remainingOnlineSeconds(c.login, c.now), c.remaining);
  }
}

// Task "5" in state "2" raises the anchor flag, while task "4" in state "0" leaves the
// registration flag down. The second list no longer has task "5", yet the anchor flag stays up.
TEST_F(NewbieTasksTest, TheManagerRaisesItsFlagsFromListsAndKeepsTheLastNonEmptyOne) {
  auto manager = std::make_shared<NewTaskManager>();
  QVNewbieTaskItem done;
  done.taskID = "5";
  done.taskStatus = "2";
  QVNewbieTaskItem waiting;
  waiting.taskID = "6";
  waiting.taskStatus = "1";
  QVNewbieTaskItem open;
  open.taskID = "4";
  open.taskStatus = "0";
  manager->taskListArrived({done, open});
  EXPECT_TRUE(manager->isReceiveAnchorTaskReward());
  EXPECT_FALSE(manager->isReceiveRegTaskReward());
  EXPECT_FALSE(manager->isHasNotReceive());
  manager->taskListArrived({waiting});
  EXPECT_TRUE(manager->isHasNotReceive());
  EXPECT_TRUE(manager->isReceiveAnchorTaskReward()) << "only creation lowers a flag";
  // An empty list does not replace the stored one, so the single entry "6" of the list before must
  // survive.
  manager->taskListArrived({});
  ASSERT_EQ(manager->taskListDataArray().size(), 1u);
  EXPECT_EQ(manager->taskListDataArray()[0].taskID, "6");
}

// The hide-tips notifications belong to the change from waiting to not waiting. A list that finds
// the flag already down posts nothing, so the marks are not cleared twice.
TEST_F(NewbieTasksTest, TheRewardFlagFollowsEachListAndItsMarksGoWithTheLastWaitingReward) {
  auto manager = std::make_shared<NewTaskManager>();
  QVNewbieTaskItem waiting;
  waiting.taskID = "6";
  waiting.taskStatus = "1";
  QVNewbieTaskItem collected = waiting;
  collected.taskStatus = "2";
  struct Case {
    const char* name;
    std::vector<QVNewbieTaskItem> list;
    bool waits;
    std::vector<std::string> posted;
  };
  const std::vector<Case> cases = {
      {"a reward waits", {waiting}, true, {}},
      {"it was collected", {collected}, false, {hideTipsWithTaskStatusNotification, hideTipsViewWithTaskNotification}},
      {"still nothing waits", {collected}, false, {}},
      {"an empty answer changes nothing", {}, false, {}},
  };
  // One manager goes through all the cases, so their order is part of the test: each starts from
  // the flag the one before left. The log is new each round and holds that step's posts alone.
  for (const auto& c : cases) {
    testsupport::NotificationLog log(kTaskNews);
    manager->taskListArrived(c.list);
    EXPECT_EQ(manager->isHasNotReceive(), c.waits) << c.name;
    EXPECT_EQ(log.names(), c.posted) << c.name;
  }
  // Raised by a login while the list still shows nothing waiting: the next list decides.
  manager->setIsHasNotReceive(true);
  manager->taskListArrived({waiting});
  EXPECT_TRUE(manager->isHasNotReceive());
}

// Four rows cover the states: collected and open rows have a disabled button, waiting rows an
// enabled one. Collected and waiting share the same title, so only the enabled state tells them
// apart.
TEST_F(NewbieTasksTest, TheScreenShowsTheRowsWithTheirStatesAndTheHeaderPicture) {
  logIn("09:59:00");
  setTasks(ordered_json::array({task("4", "2"), task("5", "0"), task("6", "1"), task("0", "1", "")}));
  auto screen = openScreen(std::make_shared<NewTaskManager>());
  ASSERT_EQ(screen->itemArray().size(), 4u);
  EXPECT_EQ(screen->headImageView->currentUrl(), "http://127.0.0.1:1/head.png");
  struct Expect {
    const char* title;
    bool enabled;
  };
  const std::vector<Expect> expected = {{"已完成", false}, {"未完成", false}, {"已完成", true}, {"已完成", true}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    auto cell = row(*screen, i);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->receiveBtn->title(ui::ControlStateNormal), expected[static_cast<size_t>(i)].title);
    EXPECT_EQ(cell->receiveBtn->isEnabled(), expected[static_cast<size_t>(i)].enabled);
    // The last task has an empty reward text, so its row shows the present label in place of the
    // coin number.
    EXPECT_EQ(cell->presentLable->isHidden(), i != 3);
    EXPECT_EQ(cell->qvCoinNumber->isHidden(), i == 3);
  }
  // Login at 09:59:00 and `now` at 10:00:00 make 60 s online: 900 - 60 = 840 s, shown as 14
  // minutes 0 seconds. The other rows show their task name.
  EXPECT_EQ(row(*screen, 2)->taskdesc->text(), "还剩14分0秒");
  EXPECT_EQ(row(*screen, 0)->taskdesc->text(), "任务4");
}

// At the last second the row posts the completed notification, the screen fetches the list again,
// and the new row finds no time left. That row must not post, or each reload would set off the
// next.
TEST_F(NewbieTasksTest, TheOnlineTimeRunningOutOnScreenPostsOnceAndReloadsToTheFinishText) {
  logIn("09:45:05");  // 900 s end at 10:00:05
  setTasks(ordered_json::array({task("6", "0")}));
  testsupport::NotificationLog log(kTaskNews);
  auto screen = openScreen(std::make_shared<NewTaskManager>());
  auto cell = row(*screen, 0);
  EXPECT_EQ(cell->taskdesc->text(), "还剩0分5秒");
  for (int second = 1; second <= 5; ++second) {
    // The wall time moves before the loop, so the timer that fires in this second already reads
    // the new time. The fifth round reaches 10:00:05, where 0 s are left.
    now = at(10, 0, second);
    env.loop.advance(platform::seconds(1));
  }
  EXPECT_EQ(log.count(TaskCompletedNotification), 1u);
  ASSERT_TRUE(env.waitFor([&] { return listRequests() == 2 && !screen->HUD(); }));
  env.loop.advance(platform::seconds(10));
  EXPECT_EQ(log.count(TaskCompletedNotification), 1u) << "the reloaded row was up already: no news";
  EXPECT_EQ(row(*screen, 0)->taskdesc->text(), "任务6");
  // The first list and one reload; ten more seconds of loop time must not bring a third.
  EXPECT_EQ(listRequests(), 2u);
}

// Without a login there is nothing to count, so the row shows its task name and holds no timer.
// After the login exactly one of the visible rows may run one.
TEST_F(NewbieTasksTest, AGuestsRowStopsItsCountDownAndAPoppedScreenLeavesNoTimer) {
  setTasks(ordered_json::array({task("6", "0")}));
  auto screen = openScreen(std::make_shared<NewTaskManager>());
  auto guestRow = row(*screen, 0);
  EXPECT_EQ(guestRow->taskdesc->text(), "任务6");
  EXPECT_EQ(platform::RunLoop::main().pendingTimerCount(guestRow.get()), 0u);

  logIn("09:59:00");
  screen->viewWillAppear(false);  // reload as a returning screen does
  ASSERT_TRUE(env.waitFor([&] { return listRequests() == 2 && !screen->HUD(); }));
  env.loop.runUntilIdle();
  // Plain pointers are enough here: they serve as the owner keys under which the run loop counts
  // pending timers.
  std::vector<const ui::View*> rows;
  for (const auto& cell : screen->taskTableView->visibleCells()) rows.push_back(cell.get());
  ASSERT_FALSE(rows.empty());
  size_t running = 0;
  for (const auto* r : rows) running += platform::RunLoop::main().pendingTimerCount(r);
  EXPECT_EQ(running, 1u);
  // The test still holds `screen` after the pop, so the timers have to end through leaving the
  // screen and not through its destruction.
  env.navigation->popViewControllerAnimated(false);
  env.settle();
  running = 0;
  for (const auto* r : rows) running += platform::RunLoop::main().pendingTimerCount(r);
  EXPECT_EQ(running, 0u) << "no count-down of a closed screen";
}

// When the collected reward was the last one waiting, the hide-tips pair comes before the reward
// pair. When another still waits, the marks must stay and only the reward pair is posted.
TEST_F(NewbieTasksTest, CollectingARewardPostsInOrderAndShowsTheAmount) {
  logIn("08:00:00");
  setTasks(ordered_json::array({task("4", "1", "300"), task("9", "1", "200")}));
  peers::HttpServicePeer::Reply rewarded;
  rewarded.body = peers::HttpServicePeer::envelope("0", "", "{}");
  env.service.setReply("/activity/getrewards.do", rewarded);
  struct Case {
    bool otherRewardWaits;
    std::vector<std::string> posted;
  };
  const std::vector<Case> cases = {
      {false,
       {hideTipsWithTaskStatusNotification, hideTipsViewWithTaskNotification, receiveRewardSuccessNotification,
        balanceChangedByRewardNotification}},
      {true, {receiveRewardSuccessNotification, balanceChangedByRewardNotification}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.otherRewardWaits);
    auto manager = std::make_shared<NewTaskManager>();
    // Set before the screen opens, and it must still stand at the tap: the list fetched in between
    // holds waiting rewards, yet the first case expects the manager's flag to be down.
    manager->setIsHasNotReceive(c.otherRewardWaits);
    auto screen = openScreen(manager);
    // Started after the screen is up, so only posts caused by the tap are compared.
    testsupport::NotificationLog log(kTaskNews);
    const size_t lists = listRequests();
    screen->receiveButtonClick(screen->itemArray()[0]);
    ASSERT_TRUE(env.waitFor([&] { return log.count(receiveRewardSuccessNotification) == 1; }));
    EXPECT_EQ(log.names(), c.posted);
    ASSERT_TRUE(env.waitFor([&] { return listRequests() >= lists + 2 && !screen->HUD(); }))
        << "the manager's list and the screen's reload";
    // The request must carry the act_id that came with the list ("3") and the id of the tapped
    // task ("4").
    const auto reward = env.service.requests();
    bool asked = false;
    for (const auto& r : reward) {
      if (r.path == "/activity/getrewards.do" && r.params.at("act_id") == "3" && r.params.at("task_id") == "4")
        asked = true;
    }
    EXPECT_TRUE(asked);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), NewTaskViewController::kRewardAlertTag);
    // rfind from position 0 tests for a prefix, so text after the amount is left free. The 300 is
    // the task's own reward_num, as the reward reply carries no amount.
    EXPECT_EQ(alert->messageLabel()->text().rfind("恭喜您获得任务奖励: 300Kuv币", 0), 0u);
    BaseUIViewController::alertViewExist();
    env.navigation->popViewControllerAnimated(false);
    env.settle();
  }
}

// Both refusals carry code "301"; only the error text differs. With a text the screen shows it in
// its text alert, and without one it opens the failure alert. Neither may post any reward news.
TEST_F(NewbieTasksTest, AFailedRewardShowsTheServersTextOrTheEmptyPotAlert) {
  logIn("08:00:00");
  setTasks(ordered_json::array({task("4", "1", "300")}));
  auto screen = openScreen(std::make_shared<NewTaskManager>());
  testsupport::NotificationLog log(kTaskNews);
  peers::HttpServicePeer::Reply refused;
  refused.body = peers::HttpServicePeer::envelope("301", "今天已经领过了", "{}");
  env.service.setReply("/activity/getrewards.do", refused);
  screen->receiveButtonClick(screen->itemArray()[0]);
  ASSERT_TRUE(env.waitFor([&] { return screen->textAlertView() != nullptr; }));
  EXPECT_FALSE(shownAlert());
  EXPECT_TRUE(log.names().empty());

  // A refusal without a text.
  peers::HttpServicePeer::Reply silent;
  silent.body = peers::HttpServicePeer::envelope("301", "", "{}");
  env.service.setReply("/activity/getrewards.do", silent);
  screen->receiveButtonClick(screen->itemArray()[0]);
  ASSERT_TRUE(env.waitFor([&] { return shownAlert() != nullptr; }));
  EXPECT_EQ(shownAlert()->tag(), NewTaskViewController::kRewardFailedAlertTag);
  BaseUIViewController::alertViewExist();
}

// Task "4" leads to the login hub, an open task "5" into the first live room, while task "9" and a
// finished task "5" lead nowhere.
TEST_F(NewbieTasksTest, RowTapsLeadWhereTheTaskIsDone) {
  std::vector<std::string> opened;
  RoomRouter::shared().login = [&](const LoginRoute& route) -> RoomRouter::ScreenPtr {
    // Opened as a screen's hub: its skip pops back to the task list.
    EXPECT_EQ(route.pushType, RemindLoginViewController::PushType::kScreen);
    opened.emplace_back("login hub");
    return std::make_shared<ui::ViewController>();
  };
  std::vector<std::string> entered;
  ScreenHooks::setLiveRoomScreenMaker(
      [&](const std::shared_ptr<QVRoomItem>& room, const std::optional<std::string>& mic) {
        // Room id and microphone id are joined, with a missing one shown as empty, so one string
        // comparison checks both.
        entered.push_back(room->roomId.value_or("") + "/" + mic.value_or(""));
        return std::make_shared<ui::ViewController>();
      });
  setTasks(ordered_json::array({task("4", "0"), task("5", "0"), task("9", "0"), task("5", "2")}));
  auto screen = openScreen(std::make_shared<NewTaskManager>());

  // A guest is asked to log in first; "登录" opens the hub.
  screen->didSelectRowAtIndexPath(*screen->taskTableView, {0, 2});
  auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), NewTaskViewController::kLoginAlertTag);
  screen->commandAlert(*alert, NewTaskViewController::kLoginButtonIndex);
  BaseUIViewController::alertViewExist();
  EXPECT_EQ(opened, std::vector<std::string>{"login hub"});
  // Opening the hub puts a screen on top; going back makes the next tap start from the task list
  // again.
  env.navigation->popToViewController(screen.get(), false);
  env.settle();

  UserManager::shareUserManager().setIsLogin(true);
  struct Case {
    int row;
    std::optional<IndexRoomItem> firstRoom;
    std::vector<std::string> entered;
    size_t hubs;
  };
  IndexRoomItem first;
  first.index_roomId = "10001";
  first.index_anchorId = "20001";
  IndexRoomItem none = first;
  // Room id "0" means no room: the tap must not enter anything, although an item is present.
  none.index_roomId = "0";
  // `entered` and `opened` grow over the whole test, so each case gives running totals. The 2 hubs
  // are the guest's and the one from case row 0; the single room comes from the first tap on row
  // 1.
  for (const auto& c : {Case{0, first, {}, 2}, Case{1, first, {"10001/20001"}, 2}, Case{1, none, {"10001/20001"}, 2},
                        Case{2, first, {"10001/20001"}, 2}, Case{3, first, {"10001/20001"}, 2}}) {
    SCOPED_TRACE(c.row);
    // The source refers to the current case and is valid only during this round, in which the tap
    // reads it.
    NewTaskViewController::setFirstRoomSource([&c] { return c.firstRoom; });
    screen->didSelectRowAtIndexPath(*screen->taskTableView, {0, c.row});
    EXPECT_EQ(entered, c.entered);
    EXPECT_EQ(opened.size(), c.hubs);
    env.navigation->popToViewController(screen.get(), false);
    env.settle();
  }
}

}  // namespace
