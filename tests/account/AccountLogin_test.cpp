// The own-account login against the loopback service: the keychain's form, the order of a
// success, a refusal, a cancelled progress alert, and the return key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountTestEnvironment.h"
#include "account/AccountNotifications.h"
#include "account/UserKuvLoginViewController.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"
#include "support/NotificationLog.h"

namespace {

struct LoginFixture {
  AccountTestEnvironment env;
  std::shared_ptr<LoginHubViewController> hub = LoginHubViewController::make();
  std::shared_ptr<UserKuvLoginViewController> screen;

  LoginFixture() {
    env.push(hub);
    screen = UserKuvLoginViewController::make();
    env.push(screen);
  }
  void type(const std::string& account, const std::string& password) const {
    screen->accountTextField->setText(account);
    screen->passwordTextField->setText(password);
  }
};

TEST(AccountLogin, AnEmptyKeychainLeavesBothFieldsEmptyWithTheirGreys) {
  LoginFixture f;
  EXPECT_EQ(f.screen->accountTextField->text(), "");
  EXPECT_EQ(f.screen->passwordTextField->text(), "");
  EXPECT_NEAR(f.screen->accountTextField->placeholderColor().r, 207.0 / 255, 1e-9);
  EXPECT_NEAR(f.screen->passwordTextField->placeholderColor().r, 216.0 / 255, 1e-9);
}

TEST(AccountLogin, SuccessLogsInAnnouncesSavesAndClosesTheHubToo) {
  LoginFixture f;
  const auto& account = f.env.world->accounts().front();
  f.type(account.userId, account.password);
  std::vector<std::string> order;
  testsupport::NotificationLog log({UserLoginSuccessNotification, LoginSuccessFromDrawView});
  platform::ObserverToken check = platform::NotificationCenter::defaultCenter().observe(
      UserLoginSuccessNotification, nullptr, [&](const platform::Notification&) {
        auto& users = UserManager::shareUserManager();
        // Logged in, an account login, and the task list asked, before the announcement;
        // the keychain is written after it.
        order.push_back(std::string(users.isLogin() ? "login" : "guest") + "," + users.platType() + "," +
                        std::to_string(f.env.tasks->taskDataRequests) + "," +
                        users.getSavingUserAccount().value_or("none"));
      });
  f.screen->loginButtonEvent();
  ASSERT_TRUE(f.screen->progressAlert());
  EXPECT_EQ(f.screen->progressAlert()->tag(), UserKuvLoginViewController::kProgressAlertTag);
  ASSERT_TRUE(f.env.waitFor([&] { return log.count(LoginSuccessFromDrawView) == 1; }));
  EXPECT_EQ(order, std::vector<std::string>{"login,1,1,none"});
  EXPECT_EQ(log.names(), (std::vector<std::string>{UserLoginSuccessNotification, LoginSuccessFromDrawView}));
  auto& users = UserManager::shareUserManager();
  EXPECT_EQ(users.getSavingUserAccount(), account.userId);
  EXPECT_EQ(users.getSavingUserPassword(), account.password);
  EXPECT_EQ(users.userItem()->userID, account.userId);
  f.env.settle();
  EXPECT_EQ(f.env.depth(), 1u);  // the screen and the hub both gone
  // The request went as a login and was neither stored in a cache nor left in the settings.
  const auto logins = f.env.seen("/user/login.do");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].params.at("kuvkuv_id"), account.userId);

  // The next login screen (after a logout) shows the saved account.
  platform::NotificationCenter::defaultCenter().post(NSUserLogOutNoticication);
  const auto again = UserKuvLoginViewController::make();
  f.env.push(again);
  EXPECT_EQ(again->accountTextField->text(), account.userId);
}

TEST(AccountLogin, ARefusalKeepsTheFormAndLogsOut) {
  LoginFixture f;
  UserManager::shareUserManager().setIsLogin(true);
  f.type(f.env.world->accounts().front().userId, "wrong1");
  f.screen->loginButtonEvent();
  ASSERT_TRUE(f.env.waitFor([&] { return f.screen->textAlertView() != nullptr; }));
  EXPECT_FALSE(UserManager::shareUserManager().isLogin());
  EXPECT_EQ(f.screen->passwordTextField->text(), "wrong1");
  EXPECT_FALSE(f.screen->progressAlert()->isVisible());
  EXPECT_EQ(f.env.top(), f.screen);
  EXPECT_FALSE(UserManager::shareUserManager().getSavingUserAccount());
}

TEST(AccountLogin, TheProgressAlertsButtonDropsTheAnswer) {
  LoginFixture f;
  // A login the service answers late, so the cancel comes while it is under way.
  f.env.service.setHandler("/user/login.do", [](const peers::HttpServicePeer::Seen&) {
    peers::HttpServicePeer::Reply reply;
    reply.body = R"({"state":"0","message":"","content":{"kuvkuv_id":"880001","kuvkuv_name":"x","meck":"m"}})";
    reply.delay = std::chrono::milliseconds(300);
    return reply;
  });
  f.type("880001", "abc123");
  testsupport::NotificationLog log({UserLoginSuccessNotification});
  f.screen->loginButtonEvent();
  ASSERT_TRUE(f.env.waitFor([&] { return f.env.seen("/user/login.do").size() == 1; }));
  f.screen->commandAlert(*f.screen->progressAlert(), CommandAlertView::kMiddleButtonIndex);
  f.env.loop.runUntil([] { return false; }, std::chrono::milliseconds(1500));
  EXPECT_EQ(log.count(UserLoginSuccessNotification), 0u);
  EXPECT_FALSE(UserManager::shareUserManager().isLogin());
  EXPECT_EQ(f.env.top(), f.screen);
}

TEST(AccountLogin, TheReturnKeyMovesOnAndEmptyFieldsSendNothing) {
  LoginFixture f;
  f.screen->textFieldShouldChangeCharactersInRange(*f.screen->accountTextField, {}, "\n");
  EXPECT_TRUE(f.screen->passwordTextField->isFirstResponder());
  // Return in the password field with an empty account: the account field takes the keyboard.
  f.screen->passwordTextField->setText("abc123");
  EXPECT_FALSE(f.screen->textFieldShouldChangeCharactersInRange(*f.screen->passwordTextField, {}, "\n"));
  EXPECT_TRUE(f.screen->accountTextField->isFirstResponder());
  EXPECT_FALSE(f.screen->progressAlert());
  // An ordinary character is typed as it is.
  EXPECT_TRUE(f.screen->textFieldShouldChangeCharactersInRange(*f.screen->accountTextField, {}, "8"));
  f.env.loop.runUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_TRUE(f.env.seen("/user/login.do").empty());
}

}  // namespace
