// The personal centre against the loopback community service: both layouts, the menu by the
// lottery switch and the login, the balance line with its coin, the reward button and the
// logout's order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AccountTestEnvironment.h"
#include "BubbleText.h"
#include "account/AccountNotifications.h"
#include "account/AccountScreens.h"
#include "account/personal/PersonalCenterPageController.h"
#include "account/personal/PersonalCenterViewModel.h"
#include "account/personal/PersonalHomeTableCell.h"
#include "dataservice/TokenManager.h"
#include "peers/RechargeRoutes.h"
#include "platform/NotificationCenter.h"
#include "roomkit/LotteryManager.h"
#include "roomkit/NewTaskManager.h"
#include "roomkit/NewbieTasks.h"
#include "roomkit/RoomActivities.h"
#include "roomkit/RoomNotifications.h"
#include "roomkit/RoomRouter.h"
#include "screens/ComingSoonScreen.h"
#include "support/NotificationLog.h"
#include "support/roomkit/ScriptedLotteryManager.h"

namespace {

namespace ui = platform::ui;

constexpr char kUser[] = "880002";  // the demo's second account, "阿杰"

// The constructor and destructor bracket each test around process-wide objects: the routes, the
// lottery manager and the screen makers are installed before the centre exists, and put back or
// cleared afterwards. Every maker returns a ComingSoonScreen carrying a name, so a test learns
// where a tap led by comparing topName() with that name.
class PersonalCentreTest : public ::testing::Test {
 protected:
  PersonalCentreTest() {
    peers::installRechargeRoutes(env.service, recharge);
    // The fixture and the shared activities hold the same object, so a test changes what the
    // centre reads by setting fields on lottery.
    RoomActivities::shared().lotteryManager = lottery;
    // The inner lambda keeps only the pointer, which stays valid after the constructor returns
    // because string literals, the only arguments passed, live for the whole program.
    const auto opened = [](const char* name) {
      return [name]() -> AccountScreens::ScreenPtr { return std::make_shared<ComingSoonScreen>(name); };
    };
    AccountScreens::shared().personalInfo = opened("personalInfo");
    AccountScreens::shared().attention = opened("attention");
    AccountScreens::shared().systemSettings = opened("systemSettings");
    AccountScreens::shared().drawForPrize = opened("drawForPrize");
    // This maker captures the fixture and records how the login was asked for. The destructor has
    // to replace it before the fixture is gone, or a later login would write into a dead vector.
    RoomRouter::shared().login = [this](const LoginRoute& route) -> RoomRouter::ScreenPtr {
      loginTypes.push_back(static_cast<int32_t>(route.pushType));
      return std::make_shared<ComingSoonScreen>("login");
    };
    RoomRouter::shared().recharge = [](const RechargeRoute& route) -> RoomRouter::ScreenPtr {
      return std::make_shared<ComingSoonScreen>(route.entry == RechargeRoute::Entry::kModeChooser ? "chooser"
                                                                                                  : "coins");
    };
    // The page's numeric value becomes part of the name, so page 1 gives "vip1" and a wrong page
    // fails the comparison as surely as a wrong screen.
    RoomRouter::shared().vipCenter = [](const VipCenterRoute& route) -> RoomRouter::ScreenPtr {
      return std::make_shared<ComingSoonScreen>("vip" + std::to_string(static_cast<int>(route.page)));
    };
  }
  // The body runs before any member is destroyed, so env and savedRouter are still usable here,
  // and the shared router drops the maker that captured this fixture.
  ~PersonalCentreTest() override {
    BaseUIViewController::alertViewExist();
    RoomActivities::shared().lotteryManager = nullptr;
    AccountScreens::resetToPlaceholders();
    RoomRouter::shared() = savedRouter;
  }

  void logIn() { env.logIn(kUser, "kuv-demo-2"); }

  // Opens the centre; logged in, waits for the name and the balance.
  void open() {
    // Whether the user is logged in has to be settled before this call, as it decides whether to
    // wait. A guest is not waited for, since the guest layout gives no balance text to wait on.
    screen = PersonalCenterPageController::make(true);
    env.push(screen);
    if (UserManager::shareUserManager().isLogin()) waitForBalance();
  }
  // Non-empty text is enough as a signal because a zero balance is also written out, as "KuvKuv币
  // 0 枚". It works only while the label is still empty; a later change of balance needs a wait for
  // its exact text. A timeout ends this helper alone, and the calling test goes on with the
  // failure recorded.
  void waitForBalance() {
    ASSERT_TRUE(env.waitFor([&] { return !screen->userWealthLabel->text().empty(); }));
    env.settle();
  }

  // Builds the rows by calling the controller's data source methods directly, so it tells what the
  // menu would supply whether or not the table has reloaded. A cell of another type becomes "?",
  // which fails the comparison instead of dereferencing null.
  std::vector<std::string> rowTitles() const {
    std::vector<std::string> titles;
    auto& table = *screen->personalTableView;
    for (int row = 0; row < screen->numberOfRowsInSection(table, 0); ++row) {
      const auto cell =
          std::dynamic_pointer_cast<PersonalHomeTableCell>(screen->cellForRowAtIndexPath(table, {0, row}));
      titles.push_back(cell ? cell->titleLab->text() : "?");
    }
    return titles;
  }
  // Unlike rowTitles(), this asks the table view for its own cell. The result is null when there
  // is no such cell or it has another type, so check it before use.
  std::shared_ptr<PersonalHomeTableCell> shownRow(int row) const {
    return std::dynamic_pointer_cast<PersonalHomeTableCell>(screen->personalTableView->cellForRowAtIndexPath({0, row}));
  }
  // Looks only at the window's direct children and returns the first alert, or null if there is
  // none. Alerts are not on the navigation stack, which is why env.top() can still be the centre
  // while one is shown.
  std::shared_ptr<CommandAlertView> shownAlert() const {
    for (const auto& view : env.window->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(view)) return alert;
    }
    return nullptr;
  }
  // The title of the stand-in on top (each maker names its screen).
  std::string topName() const {
    // The result is empty when the top screen is not one of the named ones, for instance when the
    // centre itself is still on top.
    const auto opened = std::dynamic_pointer_cast<ComingSoonScreen>(env.top());
    return opened ? opened->title() : "";
  }
  // Fires the button's action directly instead of simulating a touch, then settles, so the caller
  // can check the resulting screen or alert at once.
  void press(const std::shared_ptr<ui::Button>& button) {
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    env.settle();
  }
  // Returns the labels in the order they were recorded and skips events with other names, so
  // comparing the whole vector also proves that no extra "mineFunction" event was sent.
  std::vector<std::string> mineLabels() const {
    std::vector<std::string> labels;
    for (const auto& record : platform::Analytics::shared().records()) {
      if (record.kind == platform::Analytics::Record::Kind::Event && record.name == "mineFunction")
        labels.push_back(record.attributes.at("label"));
    }
    return labels;
  }
  // The panels and the login button are judged by their parent view, the gear button by its hidden
  // flag. This is not the plain opposite of loggedOutLayout(): if a switch attached loginBgView
  // but left logoutView out, both would return false, so a half-finished change passes neither
  // check.
  bool loggedInLayout() const {
    return screen->loginBgView->superview() == screen->personalViewBg &&
           screen->logoutView->superview() == screen->backgroundScrollView && !screen->loginButton->superview() &&
           !screen->loginGearBtn->isHidden();
  }
  bool loggedOutLayout() const {
    return !screen->loginBgView->superview() && !screen->logoutView->superview() &&
           screen->loginButton->superview() == screen->personalViewBg && screen->loginGearBtn->isHidden();
  }

  // Declared first, so it is built before the other members and destroyed after them.
  AccountTestEnvironment env;
  std::shared_ptr<peers::RechargeWorld> recharge = std::make_shared<peers::RechargeWorld>("", "");
  std::shared_ptr<testsupport::ScriptedLotteryManager> lottery =
      std::make_shared<testsupport::ScriptedLotteryManager>();
  // Copied by the member initialiser, which runs before the constructor body installs its makers.
  // Copying inside the body after those assignments would save the test's own makers.
  RoomRouter savedRouter = RoomRouter::shared();
  std::vector<int32_t> loginTypes;
  std::shared_ptr<PersonalCenterPageController> screen;
};

}  // namespace

// The menu by the lottery switch and its badge; the follows alone need a login.
TEST(PersonalCentreMenu, RowsFollowTheLotterySwitchAndBadge) {
  struct Case {
    bool open;
    bool badge;
    std::vector<std::string> titles;
    std::vector<bool> hot;
    std::vector<bool> needsLogin;
  };
  // Each inner list has one entry per row. With the entrance closed there is no lottery row to
  // carry the mark, so a set badge changes nothing, and the login requirement moves from row 1 to
  // row 0 along with the follows.
  const Case cases[] = {
      {true, true, {"疯狂抽奖", "我关注的", "系统设置"}, {true, false, false}, {false, true, false}},
      {true, false, {"疯狂抽奖", "我关注的", "系统设置"}, {false, false, false}, {false, true, false}},
      {false, true, {"我关注的", "系统设置"}, {false, false}, {true, false}},
      {false, false, {"我关注的", "系统设置"}, {false, false}, {true, false}},
  };
  for (const auto& c : cases) {
    // A new model for each case keeps the switch and badge of one case out of the next.
    PersonalCenterViewModel model;
    model.lotteryOpen.set(c.open);
    model.lotteryBadge.set(c.badge);
    std::vector<std::string> titles;
    std::vector<bool> hot;
    std::vector<bool> needsLogin;
    for (int row = 0; row < model.rowCount(); ++row) {
      titles.emplace_back(model.rowAt(row).title);
      hot.push_back(model.showsHotMark(row));
      needsLogin.push_back(model.needsLogin(row));
    }
    EXPECT_EQ(titles, c.titles) << "open " << c.open << " badge " << c.badge;
    EXPECT_EQ(hot, c.hot) << "open " << c.open << " badge " << c.badge;
    EXPECT_EQ(needsLogin, c.needsLogin) << "open " << c.open;
  }
}

// Entrance closed: the follows come first; a guest gets the login question instead of the list,
// whose right button opens the login hub from a page.
TEST_F(PersonalCentreTest, ClosedLotteryGuestMeetsTheLoginQuestionOnTheFollows) {
  open();
  ASSERT_EQ(rowTitles(), (std::vector<std::string>{"我关注的", "系统设置"}));
  screen->didSelectRowAtIndexPath(*screen->personalTableView, {0, 0});
  env.settle();
  const auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), PersonalCenterPageController::kLoginAlertTag);
  EXPECT_EQ(alert->titleLabel()->text(), PersonalCenterPageController::kLoginQuestion);
  // The list must not open behind the question: the centre stays on top until the right button is
  // pressed.
  EXPECT_EQ(env.top(), screen);
  press(alert->rightButton());
  EXPECT_EQ(topName(), "login");
  EXPECT_EQ(loginTypes, std::vector<int32_t>{static_cast<int32_t>(RemindLoginViewController::PushType::kScreen)});
  // The only event is the login's own; the tap on the follows recorded none, because the guest
  // never reached the list.
  EXPECT_EQ(mineLabels(), std::vector<std::string>{"登陆"});
}

// The same tap on the same row as the guest's, but with a login made before opening: no question
// appears, and the single event carries the row's title.
TEST_F(PersonalCentreTest, ClosedLotteryLoggedInOpensTheFollowsWithItsEvent) {
  logIn();
  open();
  screen->didSelectRowAtIndexPath(*screen->personalTableView, {0, 0});
  env.settle();
  EXPECT_FALSE(shownAlert());
  EXPECT_EQ(topName(), "attention");
  EXPECT_EQ(mineLabels(), std::vector<std::string>{"我关注的"});
}

// The switch opening later: three rows with the lottery first, its hot mark following the badge.
TEST_F(PersonalCentreTest, TheSwitchAndTheBadgeReachTheShownMenu) {
  open();
  auto& center = platform::NotificationCenter::defaultCenter();
  // The fields are set before the posts so that whatever the notifications trigger reads the new
  // values.
  lottery->meOpen = true;
  lottery->badge = true;
  center.post(MeLuckyDrawEntranceStateChangedNotification);
  center.post(LuckyDrawEntranceBadgeShowStateNotification);
  env.settle();
  ASSERT_EQ(rowTitles(), (std::vector<std::string>{"疯狂抽奖", "我关注的", "系统设置"}));
  ASSERT_TRUE(shownRow(0));
  EXPECT_FALSE(shownRow(0)->hotImageView->isHidden());
  EXPECT_TRUE(shownRow(1)->hotImageView->isHidden());
  // Only the badge notification is posted this time, so the mark has to follow it without a change
  // of the entrance switch. The row is then fetched again, in case the table replaced its cell.
  lottery->badge = false;
  center.post(LuckyDrawEntranceBadgeShowStateNotification);
  env.settle();
  EXPECT_TRUE(shownRow(0)->hotImageView->isHidden());
  // The lottery row opens the lottery with both events.
  screen->didSelectRowAtIndexPath(*screen->personalTableView, {0, 0});
  env.settle();
  EXPECT_EQ(topName(), "drawForPrize");
  // Takes events of every name, unlike mineLabels(), so the comparison fixes both the order, with
  // the lottery's own event before the menu's, and that nothing else was recorded.
  std::vector<std::pair<std::string, std::string>> events;
  for (const auto& record : platform::Analytics::shared().records()) {
    if (record.kind == platform::Analytics::Record::Kind::Event) {
      events.emplace_back(record.name, record.attributes.at("label"));
    }
  }
  EXPECT_EQ(events, (std::vector<std::pair<std::string, std::string>>{{"openLuckyDrawInMine", "“我的”抽奖按钮点击"},
                                                                      {"mineFunction", "疯狂抽奖"}}));
}

TEST_F(PersonalCentreTest, AGuestSeesTheLoginButtonAndTheAvatarAsksToLogIn) {
  open();
  EXPECT_FALSE(screen->isLogin());
  EXPECT_TRUE(loggedOutLayout());
  // A guest's avatar is 78 points wide; after login it shrinks to 60 and moves, as the logged-in
  // tests check.
  EXPECT_EQ(screen->headerIcon->frame(), (ui::Rect{122, 35, 78, 78}));
  screen->asyncImageViewDidTap(*screen->headerIcon);
  const auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), PersonalCenterPageController::kLoginAlertTag);
  // The left button closes it without effect.
  press(alert->leftButton());
  EXPECT_EQ(env.top(), screen);
  // The login maker adds an entry whenever it runs, so an empty list shows that the left button
  // never asked for the login screen.
  EXPECT_TRUE(loginTypes.empty());
}

// Logged in: the name, "ID:" line and the balance (0 coins to start) with the coin just left of
// the centred text; the avatar sits round inside its ring.
TEST_F(PersonalCentreTest, LoggedInShowsTheProfileAndTheBalanceWithItsCoin) {
  logIn();
  open();
  EXPECT_TRUE(loggedInLayout());
  EXPECT_EQ(screen->userNameLabel->text(), "阿杰");
  EXPECT_EQ(screen->userIDLabel->text(), std::string("ID:") + kUser);
  EXPECT_EQ(screen->userWealthLabel->text(), "KuvKuv币  0 枚");
  EXPECT_EQ(screen->headerIcon->frame(), (ui::Rect{130.5, 19.5, 60, 60}));
  EXPECT_FALSE(screen->headerIconImageView->isHidden());
  EXPECT_TRUE(screen->loadUserInfoButton->isHidden());

  // Works out where the coin belongs from the measured text instead of fixed coordinates, so the
  // check holds for any balance. Text 100 points wide and centred on 160 starts at 110, so the
  // coin's right edge must be at 105.
  const auto coinAt = [&] {
    const double text = screen->userWealthLabel->sizeThatFits({300, 20}).width;
    const ui::Rect coin = screen->coinImageView->frame();
    EXPECT_FALSE(screen->coinImageView->isHidden());
    // Its right edge 5 pt before the text, which is centred on 160.
    EXPECT_NEAR(coin.origin.x + coin.size.width + 5, 160 - text / 2, 0.01) << screen->userWealthLabel->text();
    return coin;
  };
  const ui::Rect zero = coinAt();
  // A larger balance: the text grows, the coin moves left and keeps its y and size.
  recharge->credit(kUser, 123456);
  // Crediting changes only the service's side; the notification makes the screen fetch the balance
  // again. The wait names the full text because the label already holds the zero balance, so
  // waitForBalance() would return at once.
  platform::NotificationCenter::defaultCenter().post(onReceivedUserWealthChangedNotification);
  ASSERT_TRUE(env.waitFor([&] { return screen->userWealthLabel->text() == "KuvKuv币  123456 枚"; }));
  const ui::Rect more = coinAt();
  // The right edge is at 155 minus half the text width, so text wider by 40 points moves the coin
  // left by 20.
  EXPECT_LT(more.origin.x, zero.origin.x);
  EXPECT_EQ(more.origin.y, zero.origin.y);
  EXPECT_EQ(more.size, zero.size);
}

TEST_F(PersonalCentreTest, TheHeaderButtonsOpenTheirScreens) {
  logIn();
  open();
  struct Case {
    std::shared_ptr<ui::Button> button;
    std::string iapPage;
    std::string screen;
  };
  // The first two cases press the same button and differ only in isIAPPage: "0" leads to the mode
  // chooser and "1" straight to the coins.
  const Case cases[] = {
      {screen->rechargeButton, "0", "chooser"},
      {screen->rechargeButton, "1", "coins"},
      {screen->vipCenterButton, "1", "vip1"},
      {screen->loginGearBtn, "1", "personalInfo"},
  };
  for (const auto& c : cases) {
    // Set after the centre was opened and just before the press, so the value must be read at the
    // time of the tap, not remembered from when the screen was built.
    UserManager::shareUserManager().userItem()->isIAPPage = c.iapPage;
    press(c.button);
    EXPECT_EQ(topName(), c.screen);
    // Brings the same controller back on top for the next case. The fixture keeps it alive while
    // it is off the stack, so the buttons stored in the cases still belong to the shown screen.
    env.navigation->popToRootViewControllerAnimated(false);
    env.push(screen);
  }
}

// The reward button shows while the newbie-task activity runs, its mark while a reward waits.
TEST_F(PersonalCentreTest, TheRewardButtonAndItsMark) {
  // Both flags are set before opening, since the first checks expect the button and its mark
  // without any notification.
  env.tasks->setIsShowUserTaskEnter(true);
  env.tasks->setIsHasNotReceive(true);
  open();
  // The controller holds this button weakly, so lock() may give null. The local pointer then keeps
  // the button alive for the rest of the test.
  const auto button = screen->receiveBtn.lock();
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->isHidden());
  EXPECT_TRUE(button->viewWithTag(PersonalCenterPageController::kTipMarkTag));
  auto& center = platform::NotificationCenter::defaultCenter();
  // Nothing settles between the post and the check, so the mark has to be removed during the post
  // itself.
  center.post(hideTipsWithTaskStatusNotification);
  EXPECT_FALSE(button->viewWithTag(PersonalCenterPageController::kTipMarkTag));
  // Posted twice to show that marks do not pile up. viewWithTag() would find one mark either way,
  // so the loop counts the tagged subviews, each match adding 1.
  center.post(TaskReveiceLiteralNotification);
  center.post(TaskReveiceLiteralNotification);
  int marks = 0;
  for (const auto& view : button->subviews()) marks += view->tag() == PersonalCenterPageController::kTipMarkTag;
  EXPECT_EQ(marks, 1);
  env.tasks->setIsShowUserTaskEnter(false);
  center.post(showReceiveButtonNotification);
  EXPECT_TRUE(button->isHidden());
}

// Logout: the question first; confirmed, the three notifications in their order, then the
// logged-out layout with empty labels and the reward button hidden.
TEST_F(PersonalCentreTest, LogoutPostsInOrderAndShowsTheGuestLayout) {
  logIn();
  env.tasks->setIsShowUserTaskEnter(true);
  open();
  ASSERT_FALSE(screen->receiveBtn.lock()->isHidden());
  // Created after the centre has opened, so notifications posted while opening stay out of the
  // list. It must still be empty while the question is shown, as only the right button logs out.
  testsupport::NotificationLog log(
      {hideTipsViewWithTaskNotification, showReceiveButtonNotification, NSUserLogOutNoticication});
  press(screen->logoutButton);
  const auto alert = shownAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), PersonalCenterPageController::kLogoutAlertTag);
  EXPECT_EQ(alert->titleLabel()->text(), PersonalCenterPageController::kLogoutQuestion);
  EXPECT_TRUE(log.names().empty());
  press(alert->rightButton());
  EXPECT_EQ(log.names(), (std::vector<std::string>{hideTipsViewWithTaskNotification, showReceiveButtonNotification,
                                                   NSUserLogOutNoticication}));
  EXPECT_FALSE(UserManager::shareUserManager().isLogin());
  EXPECT_FALSE(screen->isLogin());
  EXPECT_TRUE(loggedOutLayout());
  for (const auto& label : {screen->userNameLabel, screen->userIDLabel, screen->userWealthLabel}) {
    EXPECT_EQ(label->text(), "");
  }
  EXPECT_TRUE(screen->loadUserInfoButton->isHidden());
  EXPECT_TRUE(screen->loadUserWealthButton->isHidden());
  // The test leaves the activity flag on, so the button has to be hidden because of the logout,
  // not because the activity ended.
  EXPECT_TRUE(screen->receiveBtn.lock()->isHidden());
  EXPECT_EQ(mineLabels().back(), "退出登陆");
}

// A login announced elsewhere: the logged-in layout and the profile asked for.
TEST_F(PersonalCentreTest, ALoginElsewhereShowsTheProfile) {
  open();
  ASSERT_TRUE(loggedOutLayout());
  // This changes the session behind the screen's back; the notification below is what tells it.
  // The layout is checked right after the post, while the name and balance arrive later and are
  // waited for.
  logIn();
  platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);
  EXPECT_TRUE(screen->isLogin());
  EXPECT_TRUE(loggedInLayout());
  waitForBalance();
  EXPECT_EQ(screen->userNameLabel->text(), "阿杰");
}

// The profile refused (a token the service does not know): the reload button, the bubble, empty
// labels and an avatar that takes no taps; a tap on the button once the service knows the user
// brings the profile, the round avatar and the balance after it.
TEST_F(PersonalCentreTest, AFailedProfileIsAskedAgainFromItsButton) {
  logIn();
  auto& tokens = TokenManager::shareTokenManager();
  // Kept before the stale token is saved over it, since the second half of the test needs it
  // again.
  const std::string token = tokens.getKuvMeckToken();
  tokens.savingLoginToken("auth-stale", "stale", "");
  // Repeated after each token change so that the following requests carry the new token, not the
  // one from logIn().
  NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
  // The screen is opened by hand because open() would wait for a balance, and none comes while the
  // profile is refused.
  screen = PersonalCenterPageController::make(true);
  env.push(screen);
  // The button becoming enabled marks the end of the failed request; being visible alone is not
  // used as the signal.
  ASSERT_TRUE(env.waitFor([&] { return screen->loadUserInfoButton->isEnabled(); }));
  env.loop.runUntilIdle();
  EXPECT_FALSE(screen->loadUserInfoButton->isHidden());
  EXPECT_EQ(screen->loadUserInfoButton->currentTitle(),
            std::optional<std::string>(PersonalCenterPageController::kReloadInfo));
  EXPECT_EQ(menuBubbleText(*screen), PersonalCenterPageController::kInfoFailed);
  EXPECT_EQ(screen->userNameLabel->text(), "");
  EXPECT_FALSE(screen->headerIcon->isUserInteractionEnabled());
  // The balance is requested only once a profile has arrived, so a refused profile must leave this
  // route untouched.
  EXPECT_TRUE(env.seen("/user/fortune.do").empty());

  tokens.savingLoginToken("auth-" + token, token, "");
  NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
  press(screen->loadUserInfoButton);
  waitForBalance();
  EXPECT_TRUE(screen->loadUserInfoButton->isHidden());
  EXPECT_EQ(screen->userNameLabel->text(), "阿杰");
  EXPECT_TRUE(screen->headerIcon->isUserInteractionEnabled());
  EXPECT_EQ(screen->headerIcon->frame(), (ui::Rect{130.5, 19.5, 60, 60}));
  // Counted over the whole test: none for the refused attempt and exactly one after the retry.
  EXPECT_EQ(env.seen("/user/fortune.do").size(), 1u);
}
