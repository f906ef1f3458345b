// The application's registrations for notifications, the status bar and termination.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "UiTestEnvironment.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace ui = platform::ui;
using ui::Application;

namespace {

// What the app shell hears, in order.
struct PushShell : ui::ApplicationDelegate {
  // Entries keep their order of arrival, so one comparison checks which callbacks ran, how often
  // and in what order.
  std::vector<std::string> heard;
  std::vector<uint8_t> token;
  void didRegisterUserNotificationSettings(const ui::UserNotificationSettings& s) override {
    // The mask is written as a decimal number: badge, sound and alert together give "settings 7".
    heard.push_back("settings " + std::to_string(s.types));
  }
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& t) override {
    heard.push_back("token");
    // The bytes are kept apart from the log, which holds just the word "token", so a test can
    // compare them one by one.
    token = t;
  }
  void didFailToRegisterForRemoteNotificationsWithError(const std::string& error) override {
    heard.push_back("failed: " + error);
  }
};

struct RegistrationFixture : ::testing::Test {
  // Members are built in this order and destroyed in reverse, so the environment stands before the
  // shared application is fetched and goes after the shell has been released.
  UiTestEnvironment env;
  Application& app = Application::shared();
  std::shared_ptr<PushShell> shell = std::make_shared<PushShell>();
  RegistrationFixture() { app.setDelegate(shell); }
};

TEST_F(RegistrationFixture, SettingsAreGrantedAndTheTokenComesOnALaterTurn) {
  // The zero in the middle matters: a token handled as a C string would end after two bytes, while
  // all four have to arrive.
  const std::vector<uint8_t> token{0x0a, 0xff, 0x00, 0x42};
  int asked = 0;
  app.setRemoteNotificationRegistrar([&] {
    ++asked;
    return ui::RemoteNotificationRegistration{token, ""};
  });
  // The launch's registration: settings first, and on their confirmation the remote one.
  const unsigned all = ui::UserNotificationTypeBadge | ui::UserNotificationTypeSound | ui::UserNotificationTypeAlert;
  // The granted settings can be read as soon as this returns, but the delegate's confirmation
  // waits for a turn of the loop.
  app.registerUserNotificationSettings({all});
  EXPECT_EQ(app.currentUserNotificationSettings().types, all);
  EXPECT_TRUE(shell->heard.empty());  // never inside the call
  env.loop.runUntilIdle();
  EXPECT_EQ(shell->heard, (std::vector<std::string>{"settings 7"}));

  // Granted settings do not count as a remote registration; that one has to be asked for
  // separately.
  EXPECT_FALSE(app.isRegisteredForRemoteNotifications());
  app.registerForRemoteNotifications();
  // The single entry is still the settings line, so the token was not delivered inside the call.
  EXPECT_EQ(shell->heard.size(), 1u);
  env.loop.runUntilIdle();
  EXPECT_EQ(shell->heard, (std::vector<std::string>{"settings 7", "token"}));
  EXPECT_EQ(shell->token, token);
  EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
  // One registration asks the registrar once, although the loop was run until it was idle.
  EXPECT_EQ(asked, 1);

  // Unregistering takes effect inside the call, with no turn of the loop.
  app.unregisterForRemoteNotifications();
  EXPECT_FALSE(app.isRegisteredForRemoteNotifications());
}

TEST_F(RegistrationFixture, WithoutAPushServiceTheRegistrationFails) {
  // A round either leaves the registrar out or installs one that returns no token and the given
  // error; `heard` is the single line the shell should then log.
  struct Case {
    bool installed;
    std::string error;
    std::string heard;
  };
  const Case cases[] = {{false, "", "failed: no push service"},
                        {true, "", "failed: no push service"},  // an empty token is no token
                        {true, "denied", "failed: denied"}};
  for (const auto& c : cases) {
    // Each round starts without a registrar, so the one installed by the round before cannot
    // answer for it.
    app.setRemoteNotificationRegistrar(nullptr);
    if (c.installed) {
      // The lambda refers to the element of `cases`, not to a copy. That holds because the array
      // outlives the rounds and the loop is drained before the next one begins.
      app.setRemoteNotificationRegistrar([&c] { return ui::RemoteNotificationRegistration{{}, c.error}; });
    }
    shell->heard.clear();
    app.registerForRemoteNotifications();
    env.loop.runUntilIdle();
    EXPECT_EQ(shell->heard, (std::vector<std::string>{c.heard})) << c.error;
    EXPECT_FALSE(app.isRegisteredForRemoteNotifications());
  }
}

TEST_F(RegistrationFixture, AnAnswerOnItsWayIsDroppedByAReset) {
  // The registrar would succeed with a three-byte token, so the silence checked below cannot come
  // from a failed registration.
  app.setRemoteNotificationRegistrar([] { return ui::RemoteNotificationRegistration{{1, 2, 3}, ""}; });
  app.registerForRemoteNotifications();
  app.registerUserNotificationSettings({ui::UserNotificationTypeBadge});
  // Both answers, the settings and the token, are still waiting for the loop here.
  app.reset();
  app.setDelegate(shell);  // a new shell of the next test would hear nothing of the old one
  // With a delegate back in place, an empty log shows that the answers were dropped and not merely
  // that nobody was listening.
  env.loop.runUntilIdle();
  EXPECT_TRUE(shell->heard.empty());
  EXPECT_FALSE(app.isRegisteredForRemoteNotifications());
  EXPECT_EQ(app.currentUserNotificationSettings().types, ui::UserNotificationTypeNone);
  // And without a delegate an answer goes nowhere.
  app.setDelegate({});
  // No expectation follows: the point is that the loop can run the answer with no delegate to
  // receive it.
  app.registerForRemoteNotifications();
  env.loop.runUntilIdle();
}

TEST(ApplicationStatusBar, StyleAndFrameFollowWhatTheAppSets) {
  UiTestEnvironment env;
  auto& app = Application::shared();
  EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::Default);
  EXPECT_EQ(app.statusBarFrame(), (ui::Rect{0, 0, 320, Application::kStatusBarHeight}));
  // The launch: shown with a fade, light text over the dark window.
  app.setStatusBarHidden(false, ui::StatusBarAnimation::Fade);
  app.setStatusBarStyle(ui::StatusBarStyle::LightContent);
  EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::LightContent);
  EXPECT_EQ(app.statusBarAnimation(), ui::StatusBarAnimation::Fade);
  // A full-screen player hides it with a slide; nothing is covered then.
  app.setStatusBarHidden(true, ui::StatusBarAnimation::Slide);
  EXPECT_TRUE(app.isStatusBarHidden());
  EXPECT_EQ(app.statusBarAnimation(), ui::StatusBarAnimation::Slide);
  // A hidden bar reports an empty rectangle, so code that lays out below the bar's frame gets the
  // full height.
  EXPECT_EQ(app.statusBarFrame(), ui::Rect{});
  // Leaving the animation out means None; the Slide of the call before is not kept.
  app.setStatusBarHidden(false);
  EXPECT_EQ(app.statusBarAnimation(), ui::StatusBarAnimation::None);
  EXPECT_EQ(app.statusBarFrame().width(), ui::Screen::main().bounds().width());
  app.reset();
  EXPECT_EQ(app.statusBarStyle(), ui::StatusBarStyle::Default);
}

TEST(ApplicationTermination, WillTerminateIsPostedUnderItsSystemName) {
  UiTestEnvironment env;
  int heard = 0;
  auto token = platform::NotificationCenter::defaultCenter().observe("UIApplicationWillTerminateNotification", nullptr,
                                                                     [&](const platform::Notification&) { ++heard; });
  // The observer has run by the time this returns, so the count is read without turning the loop.
  platform::postApplicationEvent(platform::ApplicationEvent::WillTerminate);
  EXPECT_EQ(heard, 1);
}

}  // namespace
