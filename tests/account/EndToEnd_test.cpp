// End to end on the loopback service: a guest registers by phone with the SMS code the service
// sent, logs out, and logs in again with the new KuvKuv number.
#include <gtest/gtest.h>

#include <string>

#include "AccountTestEnvironment.h"
#include "account/RegisteredSuccessViewController.h"
#include "account/UserKuvLoginViewController.h"
#include "account/UserRegisteredViewController.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Label.h"

namespace {

TEST(AccountsEndToEnd, RegisterByPhoneLogOutAndLogInByAccount) {
  AccountTestEnvironment env;
  const std::string phone = "15912345678";
  const std::string password = "kuv2026a";
  auto& users = UserManager::shareUserManager();
  ASSERT_FALSE(users.isLogin());

  // The hub, opened from a screen; registration by phone.
  const auto opener = std::make_shared<BaseUIViewController>();
  env.push(opener);
  const auto hub = LoginHubViewController::make();
  env.push(hub);
  hub->registerButtonEvent();
  env.settle();
  const auto registration = std::dynamic_pointer_cast<UserRegisteredViewController>(env.top());
  ASSERT_TRUE(registration);
  const auto page = registration->phonePage();
  page->phoneTextField->setText(phone);
  page->passwordTF->setText(password);
  page->getVerificationCodeButtonEvent();
  ASSERT_TRUE(env.waitFor([&] { return !page->picture().verifyCode().empty(); }));
  page->verifyCodeTextField->setText(page->picture().verifyCode());
  std::vector<std::string> lines;
  platform::Log::setSink([&lines](platform::Log::Level, std::string_view line) { lines.emplace_back(line); });
  page->sendMessageAuthenticationCode();
  ASSERT_TRUE(env.waitFor([&] { return !page->canRequestImageVerify(); }));
  platform::Log::setSink({});
  // The code as the service's log printed it.
  std::string sms;
  for (const auto& line : lines) {
    const auto at = line.find("注册验证码是");
    if (line.find("loopback SMS to " + phone) != std::string::npos && at != std::string::npos) {
      sms = line.substr(at + std::string("注册验证码是").size());
    }
  }
  ASSERT_EQ(sms.size(), 6u);
  page->verificationCodeTF->setText(sms);
  page->registeredButtonEvent();
  ASSERT_TRUE(env.waitFor([&] { return users.isLogin(); }));
  env.settle();
  const auto success = std::dynamic_pointer_cast<RegisteredSuccessViewController>(env.top());
  ASSERT_TRUE(success);
  const std::string number = success->accountTV->text();
  EXPECT_EQ(number, users.userItem()->userID);
  EXPECT_NE(number, phone);
  // The page's banners name the newbie tasks, so entering leads to the task list once they are
  // in; wait for them, or the road taken would depend on which came first.
  ASSERT_TRUE(env.waitFor([&] { return env.tasks->isMeetTaskConditions(); }));
  success->enterKuvKuvButton();
  env.settle();
  ASSERT_TRUE(env.top());
  EXPECT_TRUE(env.tasks->isNewTaskScreen(*env.top()));
  env.navigation->popToViewController(opener.get(), false);
  env.settle();
  EXPECT_EQ(env.depth(), 2u);  // back to the hub's opener

  // Logged out: the guest again; the account stays in the keychain, the password goes.
  platform::NotificationCenter::defaultCenter().post(NSUserLogOutNoticication);
  EXPECT_FALSE(users.isLogin());
  EXPECT_EQ(users.getSavingUserAccount(), number);
  EXPECT_FALSE(users.getSavingUserPassword());

  // Logged in again with the new number.
  const auto hubAgain = LoginHubViewController::make();
  env.push(hubAgain);
  hubAgain->QVUserLoginButtonEvent();
  env.settle();
  const auto login = std::dynamic_pointer_cast<UserKuvLoginViewController>(env.top());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->accountTextField->text(), number);
  login->passwordTextField->setText(password);
  login->loginButtonEvent();
  ASSERT_TRUE(env.waitFor([&] { return users.isLogin(); }));
  env.settle();
  EXPECT_EQ(users.userItem()->userID, number);
  EXPECT_EQ(env.depth(), 2u);
  // The password never reached the log.
  for (const auto& line : lines) EXPECT_EQ(line.find(password), std::string::npos) << line;
}

}  // namespace
