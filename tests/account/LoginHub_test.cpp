// The login hub: its skip by push type, the analytics keys, QQ and Weibo sign-in bound to an
// account on the loopback service, and the newbie-task check that follows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AccountTestEnvironment.h"
#include "account/ThirdLoginRecord.h"
#include "account/UserKuvLoginViewController.h"
#include "account/UserRegisteredViewController.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/BackCommand.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "support/NotificationLog.h"

namespace {

using platform::Notification;

// Plays both of the hub's delegates at once, so a test can pass the same object twice and read
// from the counters which calls came.
class RecordingDelegate : public LoginSuccessDelegate, public RemindLoginViewControllerDelegate {
 public:
  void userLoginSuccessDelegate() override { ++logins; }
  void closeliveRoomInLoginView() override { ++roomsClosed; }
  int logins = 0;
  int roomsClosed = 0;
};

// Picks the hub's event out of the shared analytics records and keeps their order, so a test can
// compare the whole sequence at once.
std::vector<std::map<std::string, std::string>> guideEvents() {
  std::vector<std::map<std::string, std::string>> out;
  for (const auto& r : platform::Analytics::shared().records()) {
    if (r.name == LoginHubViewController::kAnalyticsEvent) out.push_back(r.attributes);
  }
  return out;
}

// Posts the notification that announces a finished sign-in, in place of the platform's
// application. The token is made from the open id: "open-1" gives "token-open-1". The hub must
// have started a sign-in first, or nobody listens.
void postSignIn(const std::string& openId, int64_t platformCode) {
  platform::NotificationCenter::defaultCenter().post(
      kThirdPlatNativeLoginManagerLoginSuccessNotification, nullptr,
      {{kThirdPlatNativeLoginManagerParamItemOpenIdKey, openId},
       {kThirdPlatNativeLoginManagerParamItemAccessTokenKey, std::string("token-") + openId},
       {kThirdPlatNativeLoginManagerParamItemPartyTypeKey, platformCode},
       {kThirdPlatNativeLoginManagerParamItemExpireDateKey, 1900000000.5}});
}

// From a stack of three, a start-up hub posts its notification and stays. One opened from a screen
// posts and closes itself, leaving 2. One opened from a room's alert calls the delegate and takes
// the room away too, leaving 1.
TEST(LoginHub, SkipActsByHowTheHubWasOpened) {
  struct Case {
    RemindLoginViewController::PushType pushType;
    const char* posted;  // the notification the skip posts, or nothing
    size_t depthAfter;   // the stack is root, room, hub (3)
    int roomsClosed;
  };
  const std::vector<Case> cases = {
      {RemindLoginViewController::PushType::kStartUp, remindLoginPagePopNotification, 3, 0},
      {RemindLoginViewController::PushType::kScreen, OnReceivedSkipButtonClickedNotification, 2, 0},
      {RemindLoginViewController::PushType::kRoomAlert, nullptr, 1, 1},
      // No way out by itself, but the hub still takes the user's taps afterwards.
      {RemindLoginViewController::PushType::kNotSet, nullptr, 3, 0},
  };
  for (const auto& c : cases) {
    AccountTestEnvironment env;
    const auto delegate = std::make_shared<RecordingDelegate>();
    env.push(std::make_shared<BaseUIViewController>());  // the room or screen under the hub
    const auto hub =
        LoginHubViewController::make(c.pushType, RemindLoginViewController::DragBack::kOn, delegate, delegate);
    env.push(hub);
    // A fresh log in each round, started once the hub is on the stack, so it holds what the skip
    // posted and nothing from the opening.
    testsupport::NotificationLog log({remindLoginPagePopNotification, OnReceivedSkipButtonClickedNotification});
    hub->onClickedSkipButton();
    env.settle();
    std::vector<std::string> expected;
    if (c.posted) expected.emplace_back(c.posted);
    EXPECT_EQ(log.names(), expected) << static_cast<int>(c.pushType);
    EXPECT_EQ(env.depth(), c.depthAfter) << static_cast<int>(c.pushType);
    EXPECT_EQ(delegate->roomsClosed, c.roomsClosed) << static_cast<int>(c.pushType);
    EXPECT_TRUE(hub->view()->isUserInteractionEnabled()) << static_cast<int>(c.pushType);
  }
}

// Escape or the mouse's back button in the window: the hub's way back is its skip; a hub whose
// skip leads nowhere is popped by the stack rather than left as a dead end.
TEST(LoginHub, TheBackCommandSkipsOrPopsTheHub) {
  struct Case {
    RemindLoginViewController::PushType pushType;
    std::vector<std::string> posted;
  };
  for (const Case& c : {Case{RemindLoginViewController::PushType::kScreen, {OnReceivedSkipButtonClickedNotification}},
                        Case{RemindLoginViewController::PushType::kNotSet, {}}}) {
    AccountTestEnvironment env;
    env.push(std::make_shared<BaseUIViewController>());
    const auto hub = LoginHubViewController::make(c.pushType, RemindLoginViewController::DragBack::kOn, {}, {});
    env.push(hub);
    ASSERT_TRUE(BaseUIViewController::wayBackControl(hub->view())) << "the skip shows";
    testsupport::NotificationLog log({OnReceivedSkipButtonClickedNotification});
    // The command reports that it was handled in both cases. The depth falls from 3 to 2 either
    // way, so the posted notification is what tells the skip from the plain pop.
    EXPECT_TRUE(platform::ui::goBack());
    env.settle();
    EXPECT_EQ(env.depth(), 2U) << static_cast<int>(c.pushType);
    EXPECT_EQ(log.names(), c.posted) << static_cast<int>(c.pushType);
  }
}

TEST(LoginHub, AnalyticsKeysFollowTheOpening) {
  AccountTestEnvironment env;
  const auto startUp = LoginHubViewController::make(RemindLoginViewController::PushType::kStartUp,
                                                    RemindLoginViewController::DragBack::kOff, {}, {});
  env.push(startUp);
  startUp->thirdPlatLoginWithTag(LoginHubViewController::kWeiboButtonTag);
  startUp->onClickedSkipButton();
  // This hub is never pushed: its analytics key follows from the push type given to make, not from
  // its place on the stack.
  const auto fromScreen = LoginHubViewController::make(RemindLoginViewController::PushType::kScreen,
                                                       RemindLoginViewController::DragBack::kOn, {}, {});
  fromScreen->thirdPlatLoginWithTag(LoginHubViewController::kQQButtonTag);
  fromScreen->thirdPlatLoginWithTag(7);  // no platform: nothing at all
  // Three events for four sign-in or skip calls: the unknown tag records nothing. The key is 启动
  // for the start-up hub and 登录 for the one opened from a screen.
  const std::vector<std::map<std::string, std::string>> expected = {
      {{"启动", "新浪微博"}}, {{"启动", "跳过"}}, {{"登录", "腾讯QQ"}}};
  EXPECT_EQ(guideEvents(), expected);
}

TEST(LoginHub, OwnAccountAndRegistrationOpenTheirScreens) {
  AccountTestEnvironment env;
  const auto hub = LoginHubViewController::make();
  env.push(hub);
  hub->QVUserLoginButtonEvent();
  env.settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<UserKuvLoginViewController>(env.top()));
  env.navigation->popViewControllerAnimated(false);
  env.settle();
  hub->registerButtonEvent();
  env.settle();
  const auto registration = std::dynamic_pointer_cast<UserRegisteredViewController>(env.top());
  ASSERT_TRUE(registration);
  EXPECT_EQ(registration->enterRegisterLocationType(), UserRegisteredViewController::kFromLoginHub);
}

TEST(LoginHub, TheQQButtonShowsOnlyWithTheQQApplication) {
  AccountTestEnvironment env;
  // Set before the push, because the hub looks for the application when it appears. A later change
  // shows at its next appearance.
  env.qq->installed = false;
  const auto hub = LoginHubViewController::make();
  env.push(hub);
  EXPECT_TRUE(hub->tencentLoginBtn.lock()->isHidden());
  EXPECT_TRUE(hub->tencentBtnLine.lock()->isHidden());
  env.qq->installed = true;
  hub->QVUserLoginButtonEvent();
  env.settle();
  env.navigation->popViewControllerAnimated(false);  // back to the hub: it appears again
  env.settle();
  EXPECT_FALSE(hub->tencentLoginBtn.lock()->isHidden());
  EXPECT_FALSE(hub->tencentBtnLine.lock()->isHidden());
}

TEST(LoginHub, ASignInIsBoundWithThePlatformsPartyIdAndTellsTheOpenerLater) {
  struct Case {
    // The tag names the button that was pressed, the code is what the sign-in notification
    // carries, and the party id is what the bind request must send for that platform.
    int tag;
    int64_t code;
    const char* partyId;
  };
  for (const auto& c : {Case{LoginHubViewController::kWeiboButtonTag, kThirdPlatWeibo, "2229"},
                        Case{LoginHubViewController::kQQButtonTag, kThirdPlatQQ, "2228"}}) {
    AccountTestEnvironment env;
    const auto delegate = std::make_shared<RecordingDelegate>();
    const auto hub = LoginHubViewController::make(RemindLoginViewController::PushType::kScreen,
                                                  RemindLoginViewController::DragBack::kOn, delegate, {});
    env.push(hub);
    testsupport::NotificationLog log({UserLoginSuccessNotification});
    // Starts the sign-in and shows the indicator. The posted answer then leads to the bind
    // request, and the service's reply logs the user in.
    hub->thirdPlatLoginWithTag(c.tag);
    EXPECT_TRUE(hub->HUD());
    postSignIn("open-1", c.code);
    ASSERT_TRUE(env.waitFor([&] { return log.count(UserLoginSuccessNotification) == 1; }));
    const auto binds = env.seen("/user/bindinfo.do");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].params.at("partyid"), c.partyId);
    EXPECT_EQ(binds[0].params.at("openId"), "open-1");
    // The expiry is posted in seconds and sent in milliseconds: 1900000000.5 becomes
    // 1900000000500, so the half second is kept.
    EXPECT_EQ(binds[0].params.at("tokenExpir"), "1900000000500");
    EXPECT_TRUE(UserManager::shareUserManager().isLogin());
    EXPECT_TRUE(env.tasks->isThirdLogin());
    // The opener hears of it on a later turn, and the indicator waits for the task check.
    EXPECT_EQ(delegate->logins, 0);
    // Runs the turn on which the opener is told. The indicator stays, because the task check has
    // not been answered in this test.
    env.loop.runUntilIdle();
    EXPECT_EQ(delegate->logins, 1);
    EXPECT_TRUE(hub->HUD());
  }
}

// The key scenario: the same user signs in with QQ twice while the newbie-task activity runs.
TEST(LoginHub, OnlyTheFirstQQLoginOfAUserOpensTheTaskScreen) {
  // Both rounds sign in with the same open id and get the same user. The first finds no record of
  // that user, so it opens the task screen and writes the id; the second finds the id and closes
  // the hub instead.
  AccountTestEnvironment env;
  env.tasks->meetTaskConditions = true;
  env.tasks->notReceive = true;
  std::string firstUser;
  for (int round = 0; round < 2; ++round) {
    const auto hub = LoginHubViewController::make();
    env.push(hub);
    // Measured with the hub already on the stack: one more means a screen over it, and one less
    // means that the hub has gone.
    const size_t depth = env.depth();
    testsupport::NotificationLog log(
        {UserLoginSuccessNotification, showReceiveButtonNotification, TaskReveiceNotification});
    hub->thirdPlatLoginWithTag(LoginHubViewController::kQQButtonTag);
    postSignIn("same-qq-user", kThirdPlatQQ);
    ASSERT_TRUE(env.waitFor([&] { return log.count(UserLoginSuccessNotification) == 1; }));
    const std::string userId = UserManager::shareUserManager().getSavingUserId();
    if (round == 0) firstUser = userId;
    EXPECT_EQ(userId, firstUser);
    // Posted by hand as the answer to the task check, on which the hub decides where to go. It
    // must come after the login, since the record is kept by user id.
    platform::NotificationCenter::defaultCenter().post(thirdLoginShowTaskNotification);
    env.settle();
    EXPECT_FALSE(hub->HUD());
    if (round == 0) {
      EXPECT_TRUE(env.tasks->isNewTaskScreen(*env.top()));
      EXPECT_EQ(env.depth(), depth + 1);  // pushed over the hub, which stays
      EXPECT_TRUE(env.tasks->hasNotReceive);
      EXPECT_EQ(log.names(), (std::vector<std::string>{UserLoginSuccessNotification, showReceiveButtonNotification,
                                                       TaskReveiceNotification}));
      EXPECT_EQ(ThirdLoginRecord::ids(), std::vector<std::string>{userId});
      // Takes away the task screen and the hub under it, so the second round starts from the same
      // stack as the first.
      env.navigation->customPopViewControllerWithLevel(2, false);
      env.settle();
    } else {
      EXPECT_EQ(env.depth(), depth - 1);  // the hub closed itself
      EXPECT_EQ(log.count(TaskReveiceNotification), 0u);
      // Still one entry: the second login does not add the id again.
      EXPECT_EQ(ThirdLoginRecord::ids(), std::vector<std::string>{userId});
    }
  }
}

TEST(LoginHub, ACancelledSignInDropsItsAnswerAndOneTaskCheckFollowsTheNextAttempt) {
  AccountTestEnvironment env;
  const auto hub = LoginHubViewController::make();
  env.push(hub);
  const size_t depth = env.depth();
  hub->thirdPlatLoginWithTag(LoginHubViewController::kQQButtonTag);
  // The cancel hides the indicator and ends the listening, so the sign-in answer posted next
  // causes no bind request.
  platform::NotificationCenter::defaultCenter().post(kThirdPlatNativeLoginManagerLoginCancelNotification);
  EXPECT_FALSE(hub->HUD());
  postSignIn("late", kThirdPlatQQ);  // after the cancel: nobody listens
  env.loop.runUntilIdle();
  EXPECT_TRUE(env.seen("/user/bindinfo.do").empty());

  testsupport::NotificationLog log({UserLoginSuccessNotification});
  hub->thirdPlatLoginWithTag(LoginHubViewController::kWeiboButtonTag);
  postSignIn("weibo-user", kThirdPlatWeibo);
  ASSERT_TRUE(env.waitFor([&] { return log.count(UserLoginSuccessNotification) == 1; }));
  platform::NotificationCenter::defaultCenter().post(thirdLoginShowTaskNotification);
  env.settle();
  // Two attempts were started but one task check was answered. If the cancelled attempt still
  // listened, it would act on that answer as well.
  EXPECT_EQ(env.depth(), depth - 1);  // exactly one pop
}

TEST(LoginHub, AFailedSignInOrBindShowsTheFailureAndKeepsTheHub) {
  AccountTestEnvironment env;
  const auto hub = LoginHubViewController::make();
  env.push(hub);
  hub->thirdPlatLoginWithTag(LoginHubViewController::kQQButtonTag);
  platform::NotificationCenter::defaultCenter().post(kThirdPlatNativeLoginManagerLoginFailedNotification);
  EXPECT_FALSE(hub->HUD());
  ASSERT_TRUE(hub->textAlertView());
  // A bind the service refuses (no access token) ends the same way, logged out.
  hub->thirdPlatLoginWithTag(LoginHubViewController::kQQButtonTag);
  // Posted directly and not through postSignIn, which puts in an access token. Without one the
  // service refuses the bind.
  platform::NotificationCenter::defaultCenter().post(
      kThirdPlatNativeLoginManagerLoginSuccessNotification, nullptr,
      {{kThirdPlatNativeLoginManagerParamItemOpenIdKey, std::string("x")},
       {kThirdPlatNativeLoginManagerParamItemPartyTypeKey, kThirdPlatQQ}});
  // The indicator goes away when the refusal has been handled, so the checks below look at the
  // final state.
  ASSERT_TRUE(env.waitFor([&] { return !hub->HUD(); }));
  EXPECT_FALSE(UserManager::shareUserManager().isLogin());
  EXPECT_EQ(env.top(), hub);
}

TEST(LoginHub, ReturningFromTheForegroundHidesTheIndicator) {
  AccountTestEnvironment env;
  const auto hub = LoginHubViewController::make();
  env.push(hub);
  hub->thirdPlatLoginWithTag(LoginHubViewController::kQQButtonTag);
  ASSERT_TRUE(hub->HUD());
  // The sign-in is still unanswered at this point, so the event alone takes the indicator away.
  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  EXPECT_FALSE(hub->HUD());
}

TEST(LoginHub, AnUnansweredTaskCheckClosesTheHubAfterFortySecondsAndALateAnswerIsStillRecorded) {
  AccountTestEnvironment env;
  env.tasks->meetTaskConditions = true;
  const auto hub = LoginHubViewController::make();
  env.push(hub);
  const size_t depth = env.depth();
  testsupport::NotificationLog log({UserLoginSuccessNotification});
  hub->thirdPlatLoginWithTag(LoginHubViewController::kWeiboButtonTag);
  postSignIn("slow-check", kThirdPlatWeibo);
  ASSERT_TRUE(env.waitFor([&] { return log.count(UserLoginSuccessNotification) == 1; }));
  // The task check gets no answer. At 39.9 seconds the hub and its indicator must still be there,
  // and another 0.2 makes 40.1, just past the limit, so the hub closes.
  env.loop.advance(platform::seconds(39.9));
  EXPECT_EQ(env.depth(), depth);
  EXPECT_TRUE(hub->HUD());
  env.loop.advance(platform::seconds(0.2));
  env.settle();
  EXPECT_EQ(env.depth(), depth - 1);
  EXPECT_FALSE(hub->HUD());
  // Closing on the time limit records nothing: the user's id is written when the answer comes,
  // even though the hub has left the stack by then.
  EXPECT_TRUE(ThirdLoginRecord::ids().empty());
  platform::NotificationCenter::defaultCenter().post(thirdLoginShowTaskNotification);
  EXPECT_EQ(ThirdLoginRecord::ids(), std::vector<std::string>{UserManager::shareUserManager().getSavingUserId()});
  env.settle();
  EXPECT_EQ(env.depth(), depth - 1);  // nothing pushed for it
}

TEST(LoginHub, TheFirstLoginRecordLivesInTheApplicationDataNotTheCaches) {
  AccountTestEnvironment env;
  EXPECT_TRUE(ThirdLoginRecord::isFirstLogin("42"));
  ASSERT_TRUE(ThirdLoginRecord::add("42"));
  // An id with characters that have a meaning in markup must come back unchanged, next to the one
  // added before it.
  ASSERT_TRUE(ThirdLoginRecord::add("a<b&c"));
  EXPECT_EQ(ThirdLoginRecord::ids(), (std::vector<std::string>{"42", "a<b&c"}));
  EXPECT_FALSE(ThirdLoginRecord::isFirstLogin("42"));
  // Ids are compared whole: "4" is the beginning of the recorded "42" but still counts as a first
  // login.
  EXPECT_TRUE(ThirdLoginRecord::isFirstLogin("4"));
  const auto file = ThirdLoginRecord::file();
  EXPECT_EQ(file.parent_path(), platform::AppFolders::library());
  EXPECT_NE(file.parent_path(), platform::AppFolders::caches());
  // Octal 0600: the owner may read and write the file, and other users have no access.
  EXPECT_EQ(testsupport::permissionsOf(file), 0600);
}

}  // namespace
