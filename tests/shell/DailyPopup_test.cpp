// The daily activity popup over the main screen: when it may show, the login reminder, logins,
// its buttons and the drawer's gestures.
#include <gtest/gtest.h>

#include "ShellTestEnvironment.h"
#include "dataservice/UserManager.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "roomkit/DailyActivity.h"
#include "screens/CommandAlertView.h"
#include "screens/QVNavigationController.h"
#include "shell/ShellNotifications.h"
#include "shell/daily/DailyActivityPopup.h"
#include "shell/main/MainViewController.h"

namespace {

namespace ui = platform::ui;

// Supplies fixed popup texts and counts forced fetches. Neither request produces an answer, so an
// offer comes just when a test posts it, and a test can look at the state between a fetch and its
// answer.
class FakeDailyActivity : public DailyActivity {
 public:
  int forcedFetches = 0;
  // The last number is the target the popup's action button acts on. Tests replace the string
  // between offers to try another target.
  std::string action = "kuvkuv://kuvkuv::9::21:3";
  std::string tip = "今日签到送鲜花";
  void requestDailyActivityData() override {}
  void forceToRequestDailyActivityData() override { ++forcedFetches; }
  [[nodiscard]] std::string title() const override { return "签到"; }
  [[nodiscard]] std::string imgUrl() const override { return ""; }
  [[nodiscard]] std::string actionBtnTitle() const override { return "立即参加"; }
  [[nodiscard]] std::string actionString() const override { return action; }
  [[nodiscard]] std::string dailyDescription() const override { return tip; }
};

// Stacks the window, navigation controller, drawer and main screen as the tests need them,
// starting as a guest. Tests post notifications, advance the loop by a second so that work due in
// that time has run, then check the state.
class DailyPopupTest : public ::testing::Test {
 protected:
  ShellTestEnvironment env;
  std::shared_ptr<FakeDailyActivity> daily = std::make_shared<FakeDailyActivity>();
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<MainViewController> main = MainViewController::make();
  std::shared_ptr<ui::DrawerController> drawer;
  std::shared_ptr<QVNavigationController> navigation;

  void SetUp() override {
    // The main screen is already constructed with the fixture's members; the fake has to be in
    // place before the window shows it.
    DailyActivity::shared() = daily;
    UserManager::shareUserManager().setIsLogin(false);
    drawer = std::make_shared<ui::DrawerController>(main, std::make_shared<ui::ViewController>());
    navigation = QVNavigationController::withRootViewController(drawer);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    ScreenHooks::setRootNavigationController(navigation);
    ScreenHooks::setSideDrawerController(drawer);
    // Lets the work started by showing the window finish before a test posts anything.
    env.loop.runUntilIdle();
  }
  void TearDown() override {
    // The activity and the login flag outlive the fixture, so they are put back for the next test.
    DailyActivity::shared() = nullptr;
    UserManager::shareUserManager().setIsLogin(false);
  }
  const DailyActivityPopup& popup() { return *main->dailyActivityPopup(); }
  void offered() {
    platform::NotificationCenter::defaultCenter().post(ShowDailyActivityNotification);
    env.loop.advance(platform::seconds(1));
  }
  // A popup object alone is not enough: its view must also be attached to the main view.
  bool shown() { return popup().popup() && popup().popup()->view()->superview() == main->view(); }
  bool drawerGesturesOn() { return drawer->openDrawerGestureModeMask() != ui::OpenDrawerGestureModeNone; }
  // Looks at the window's direct subviews, so an alert nested deeper is not counted.
  int alerts() {
    int n = 0;
    for (const auto& view : window->subviews()) n += std::dynamic_pointer_cast<CommandAlertView>(view) ? 1 : 0;
    return n;
  }
  // Calls the popup's handlers directly with a throwaway button. A popup must exist, since its
  // pointer is dereferenced unchecked; any word but "close" means the action button.
  void press(const char* action) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    if (std::string(action) == "close") {
      popup().popup()->clickToClose(*button);
    } else {
      popup().popup()->clickToReceiveGift(*button);
    }
    env.loop.advance(platform::seconds(1));
  }
};

TEST_F(DailyPopupTest, WaitsWhileTheLoginReminderIsUpAndShowsWhenItGoes) {
  platform::NotificationCenter::defaultCenter().post(InitRequestSuccessNotification);  // a guest: the reminder
  env.loop.advance(platform::seconds(1));
  ASSERT_TRUE(main->isLoadRemindLoginPage());
  offered();
  EXPECT_FALSE(shown());
  // The held-back offer is remembered in this flag, and the reminder's going away turns it into a
  // shown popup without a new offer.
  EXPECT_TRUE(popup().needShowDailyActivityPage());
  platform::NotificationCenter::defaultCenter().post(remindLoginPagePopNotification);
  env.loop.advance(platform::seconds(1));
  EXPECT_TRUE(shown());
  EXPECT_FALSE(popup().needShowDailyActivityPage());
  EXPECT_FALSE(drawerGesturesOn());
  // A second offer for a guest while it shows is ignored.
  const auto first = popup().popup();
  offered();
  // Comparing pointers shows that the popup was neither replaced nor rebuilt.
  EXPECT_EQ(popup().popup(), first);
  press("close");
  EXPECT_FALSE(shown());
  EXPECT_TRUE(drawerGesturesOn());
}

TEST_F(DailyPopupTest, ALoginWhileItWaitsOrShowsFetchesItAgain) {
  platform::NotificationCenter::defaultCenter().post(InitRequestSuccessNotification);
  env.loop.advance(platform::seconds(1));
  offered();
  ASSERT_TRUE(popup().needShowDailyActivityPage());
  // The login state changes before the notification is posted, so handlers that read it already
  // see a logged-in user.
  UserManager::shareUserManager().setIsLogin(true);
  platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);
  env.loop.advance(platform::seconds(1));
  EXPECT_EQ(daily->forcedFetches, 1);
  // The guest's offer is dropped rather than shown when the reminder goes, because the forced
  // fetch is to bring a new one. The fake does not answer by itself, so nothing shows until the
  // next offer.
  EXPECT_FALSE(shown());
  EXPECT_FALSE(popup().needShowDailyActivityPage());
  EXPECT_FALSE(main->isLoadRemindLoginPage());
  offered();  // the new answer
  ASSERT_TRUE(shown());
  platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);  // logged in elsewhere
  env.loop.advance(platform::seconds(1));
  EXPECT_FALSE(shown());
  EXPECT_EQ(daily->forcedFetches, 2);
  EXPECT_TRUE(drawerGesturesOn());
}

TEST_F(DailyPopupTest, TheTipActionAsksAGuestToLogInOnlyForItsTargets) {
  // No reminder has been raised in this test, so the offer shows at once even to a guest.
  offered();
  ASSERT_TRUE(shown());
  press("action");  // target "3": closes, nothing else
  EXPECT_FALSE(shown());
  EXPECT_EQ(alerts(), 0);
  EXPECT_FALSE(main->textAlertView());

  // Target "1" needs a login. It is set before the next offer, so popup and action see the same
  // value.
  daily->action = "kuvkuv://kuvkuv::9::21:1";
  offered();
  press("action");
  ASSERT_EQ(alerts(), 1);
  for (const auto& view : window->subviews()) {
    if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(view)) {
      // The right button is the one that leads a guest on to the login reminder.
      alert->rightButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    }
  }
  env.loop.advance(platform::seconds(1));
  EXPECT_TRUE(main->isLoadRemindLoginPage());
  // The drawer at the root plus the reminder page pushed on it.
  EXPECT_EQ(navigation->viewControllers().size(), 2u);

  // Logged in, the tip is shown.
  platform::NotificationCenter::defaultCenter().post(remindLoginPagePopNotification);
  env.loop.advance(platform::seconds(1));
  // No login notification is posted, so nothing is fetched again and the action keeps target "1";
  // the login flag alone changes the outcome from alert to tip.
  UserManager::shareUserManager().setIsLogin(true);
  offered();
  ASSERT_TRUE(shown());
  press("action");
  EXPECT_TRUE(main->textAlertView());
}

}  // namespace
