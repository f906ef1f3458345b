// The version check and its update tip, the user terms and the welcome guide's rules.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "ShellTestEnvironment.h"
#include "dataservice/NetConfiguration.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screens/CommandAlertView.h"
#include "shell/ShellNotifications.h"
#include "shell/terms/GuidanceManager.h"
#include "shell/terms/GuidanceViewController.h"
#include "shell/terms/UserTermsViewController.h"
#include "shell/version/UpdateTip.h"
#include "shell/version/VersionCheckManager.h"

namespace {

namespace ui = platform::ui;

VersionCheckManager::Settings onChannel(const std::string& channel) {
  VersionCheckManager::Settings settings;
  // The channel is captured by copy, because the settings are used after the argument is gone.
  settings.channelId = [channel] { return channel; };
  return settings;
}

class VersionCheckTest : public ::testing::Test {
 protected:
  // On the real clock the limits given to runUntil are real waiting time.
  ShellTestEnvironment env{platform::ClockMode::Real};
  int announced = 0;
  // Initialized after `announced`, which its handler counts up; the order of these members
  // matters.
  platform::ObserverToken token = platform::NotificationCenter::defaultCenter().observe(
      CheckNewVersionSuccessNotification, nullptr, [this](const auto&) { ++announced; });

  // The last check's result lives in the shared configuration, and the environment renews only the
  // base address, so it is cleared here.
  void SetUp() override { NetConfiguration::sharedNetConfig().setVersionCheck({}); }
  void answer(const std::string& newest) {
    peers::HttpServicePeer::Reply reply;
    // The data part is passed as JSON text, and is_force is the text "1", not a number or a
    // boolean. The reply stays set, so several checks can receive it.
    reply.body = peers::HttpServicePeer::envelope(
        "0", "",
        nlohmann::ordered_json{{"ver", newest}, {"desc", "新功能"}, {"is_force", "1"}, {"app_id", "77"}}.dump());
    env.service.setReply("/system/checkversion.do", reply);
  }
  // Asks once and waits until `answered` says the answer was taken (a loaded machine may take
  // its time).
  void check(const std::shared_ptr<VersionCheckManager>& versions, const std::function<bool()>& answered) {
    // Counting from here keeps requests of earlier checks from satisfying the first wait.
    const size_t before = env.service.requests().size();
    versions->requestCheckAppVersion();
    // A failed ASSERT only leaves this helper; the calling test goes on.
    ASSERT_TRUE(env.loop.runUntil([&] { return env.service.requests().size() > before; }, std::chrono::seconds(30)));
    // The condition must be false before the call, or this wait ends before the answer has been
    // handled. That is why the callers name a new state each time, such as announced == 2 after
    // announced == 1.
    EXPECT_TRUE(env.loop.runUntil(answered, std::chrono::seconds(30)));
  }
};

TEST_F(VersionCheckTest, ChannelZeroNeverAsks) {
  auto versions = VersionCheckManager::make(onChannel("0"));
  versions->requestCheckAppVersion();
  // The condition cannot come true, so the loop runs for the full half second and gives an
  // unwanted request time to reach the service.
  env.loop.runUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_TRUE(env.service.requests().empty());
  EXPECT_FALSE(versions->isSuccess());
  EXPECT_EQ(announced, 0);
}

TEST_F(VersionCheckTest, ANewerVersionIsAnnouncedByEveryCheckThatFindsIt) {
  auto versions = VersionCheckManager::make(onChannel("1001"));
  const std::string own = NetConfiguration::sharedNetConfig().getVersion();
  // An equal version makes the check a success but announces nothing.
  answer(own);
  check(versions, [&] { return versions->isSuccess(); });
  EXPECT_EQ(announced, 0);
  EXPECT_EQ(env.service.requests().back().params.at("ver"), own);
  // One more part makes it newer: if the own version were 2.0, this would be 2.0.1.
  answer(own + ".1");
  check(versions, [&] { return announced == 1; });
  // The same answer is announced again; finding a version once does not silence later checks.
  check(versions, [&] { return announced == 2; });
  EXPECT_TRUE(NetConfiguration::sharedNetConfig().versionCheck().isForce);
  peers::HttpServicePeer::Reply broken;
  broken.body = peers::HttpServicePeer::envelope("500", "坏了", "{}");
  env.service.setReply("/system/checkversion.do", broken);
  // An error answer takes back the earlier success, and the count stays at 2.
  check(versions, [&] { return !versions->isSuccess(); });
  EXPECT_EQ(announced, 2);
}

TEST(VersionOrder, ComparesDottedNumbersPartByPart) {
  struct Case {
    const char* own;
    const char* newest;
    bool newer;
  };
  const Case cases[] = {{"2.0.1", "2.0.1", false}, {"2.0.1", "2.1", true},  {"1.9", "1.10", true},
                        {"1.10", "1.9", false},    {"2.0", "2.0.0", false}, {"2.0.0", "2.0.0.1", true},
                        {"10.0", "9.9.9", false},  {"1.0.0", "", false},    {"1.0", "1.0.1", true},
                        {"1.0", "1.x", false},     {"1.0", "1..2", false},  {"1.0", "99999999999999999999", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(VersionCheckManager::versionOrdersBefore(c.own, c.newest), c.newer) << c.own << " / " << c.newest;
  }
}

class UpdateTipTest : public ::testing::Test {
 protected:
  ShellTestEnvironment env;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  // The manager sends no request in these tests; answered() writes the result where the tip reads
  // it.
  std::shared_ptr<UpdateTip> tip = UpdateTip::make(VersionCheckManager::make(onChannel("1001")));

  void SetUp() override {
    window->setRootViewController(std::make_shared<ui::ViewController>());
    // The tips are looked for among this window's subviews, so it has to be the key window before
    // one is shown.
    window->makeKeyAndVisible();
  }
  // Only stores the result. A test must then post the notice or call the tip itself.
  void answered(bool forced) {
    NetConfiguration::VersionCheck check;
    check.versionNumb = "9.0";
    check.versionDesc = "更流畅";
    check.isForce = forced;
    check.appID = "42";
    NetConfiguration::sharedNetConfig().setVersionCheck(check);
  }
  int tipsShown() {
    int n = 0;
    for (const auto& view : window->subviews()) {
      // Other subviews fail the cast and are skipped, as are alerts no longer visible.
      if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(view); alert && alert->isVisible()) ++n;
    }
    return n;
  }
};

TEST_F(UpdateTipTest, AForcedTipComesBackAfterItsButton) {
  answered(true);
  // Nothing calls the tip directly here: it listens for the notice itself.
  platform::NotificationCenter::defaultCenter().post(CheckNewVersionSuccessNotification);
  auto shown = tip->shownTip();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->titleLabel()->text(), UpdateTip::kTitle);
  // A forced tip offers a single button, the middle one, and so no way to put the update off.
  EXPECT_FALSE(shown->middleButton()->isHidden());
  EXPECT_TRUE(shown->leftButton()->isHidden());
  shown->middleButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  env.loop.advance(platform::seconds(1));
  ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
  // "42" is the appID stored by answered(), so the opened address was built from the check's
  // result.
  EXPECT_NE(ui::Application::shared().openedURLs().back().find("42"), std::string::npos);
  ASSERT_TRUE(tip->shownTip());
  // `shown` still owns the first tip, so a new one cannot reuse its address and different pointers
  // do mean a new tip.
  EXPECT_NE(tip->shownTip(), shown);
  EXPECT_EQ(tipsShown(), 1);
}

TEST_F(UpdateTipTest, LaterClosesAnOptionalTip) {
  answered(false);
  // Despite its name, this call shows an optional tip when isForce is false, with update on the
  // left and later on the right.
  tip->forceUpdateVersionTip();
  auto shown = tip->shownTip();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->leftButton()->title(ui::ControlStateNormal), UpdateTip::kUpdateNow);
  shown->rightButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  env.loop.advance(platform::seconds(1));
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(tipsShown(), 0);
}

// ---- Terms -------------------------------------------------------------------------------------

TEST(UserTerms, ShownAfterEveryInitUntilAgreed) {
  ShellTestEnvironment env;
  platform::UserDefaults::standard().removeObjectForKey(UserTermsViewController::kAgreedKey);
  auto window = std::make_shared<ui::Window>();
  auto root = std::make_shared<ui::ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  ASSERT_TRUE(UserTermsViewController::loadDisclaimer(root));
  auto terms = std::dynamic_pointer_cast<UserTermsViewController>(root->presentedViewController());
  ASSERT_TRUE(terms);
  // Lets the presentation finish before the page's handlers are called.
  env.loop.runUntilIdle();
  // The handlers take the pressed button as an argument, so any button will do; it is not on the
  // page.
  const auto pressed = ui::Button::withType(ui::ButtonType::Custom);
  terms->onDisagree(*pressed);
  ASSERT_EQ(ui::AlertView::visible().size(), 1u);
  EXPECT_EQ(ui::AlertView::visible().front()->message(), UserTermsViewController::kDisagreeMessage);
  EXPECT_EQ(root->presentedViewController(), terms) << "disagreeing keeps the page";
  EXPECT_FALSE(UserTermsViewController::agreed());
  // Closes the alert, so that agreeing starts with only the terms page showing.
  ui::AlertView::visible().front()->dismissWithClickedButtonIndex(0, false);

  terms->onAgree(*pressed);
  // The page goes away on the loop, so its absence can be checked only after the loop has run.
  env.loop.runUntilIdle();
  EXPECT_FALSE(root->presentedViewController());
  EXPECT_TRUE(UserTermsViewController::agreed());
  EXPECT_FALSE(UserTermsViewController::loadDisclaimer(root)) << "never again";
}

// ---- Guide -------------------------------------------------------------------------------------

TEST(Guide, PullsPastTheEndsFadeTheGuideDownToHalf) {
  struct Case {
    double x;
    std::optional<double> alpha;
  };
  // One page of 320 pt: both ends are at 0.
  const Case cases[] = {{-30, 0.7}, {-80, 0.5}, {30, 0.7}, {120, 0.5}, {0, 1.0}};
  for (const auto& c : cases) {
    const auto alpha = GuidanceViewController::alphaForOffset(c.x, 320, 320);
    // Fatal on purpose: past this line both optionals are filled or both empty, so one test of
    // `alpha` covers both dereferences.
    ASSERT_EQ(alpha.has_value(), c.alpha.has_value()) << c.x;
    if (alpha) {
      EXPECT_NEAR(*alpha, *c.alpha, 1e-9) << c.x;
    }
  }
  // Three pages of 320 end at offset 640, so 100 lies between the ends and no value is returned.
  EXPECT_FALSE(GuidanceViewController::alphaForOffset(100, 960, 320)) << "between the ends: unchanged";
  // A release needs at least 50 pt of pull past the end, 50 itself included, and the last argument
  // must be true as well.
  EXPECT_FALSE(GuidanceViewController::releaseStartsApp(49, 320, 320, true));
  EXPECT_TRUE(GuidanceViewController::releaseStartsApp(50, 320, 320, true));
  EXPECT_FALSE(GuidanceViewController::releaseStartsApp(50, 320, 320, false));
  // The size is in pixels: 1136 is twice the 568 in the suffix. The shorter screen uses the plain
  // picture name and a lower button.
  EXPECT_EQ(GuidanceViewController::pictureSuffix({640, 1136}), "-568h");
  EXPECT_EQ(GuidanceViewController::buttonDistanceFromBottom({640, 1136}), 105);
  EXPECT_EQ(GuidanceViewController::pictureSuffix({640, 960}), "");
  EXPECT_EQ(GuidanceViewController::buttonDistanceFromBottom({640, 960}), 50);
}

TEST(Guide, IsShownOncePerVersionAndFadesOutGrowing) {
  ShellTestEnvironment env;
  platform::UserDefaults::standard().removeObjectForKey(GuidanceManager::kPlayedKey);
  GuidanceManager guidance;
  EXPECT_TRUE(guidance.needShowGuidancePage());
  guidance.storageGuidancePlayedState();
  // A new manager gives the same answer, so the state is read from storage and not kept in the
  // object.
  EXPECT_FALSE(GuidanceManager().needShowGuidancePage());
  EXPECT_EQ(guidance.guidancePlayedStateString(), guidance.versionString());
  // Any stored version other than the running one brings the guide back, which is how an update
  // shows it again.
  platform::UserDefaults::standard().setString(GuidanceManager::kPlayedKey, "0.0.1");
  EXPECT_TRUE(GuidanceManager().needShowGuidancePage());

  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto guide = std::make_shared<GuidanceViewController>();
  window->addSubview(guide->view());
  int dismissed = 0;
  auto token = platform::NotificationCenter::defaultCenter().observe(GuidanceViewController::kDismissNotification,
                                                                     nullptr, [&](const auto&) { ++dismissed; });
  guide->startEnjoyApp();
  // The closing animation ends between 1.0 and 1.3 seconds. Until then the guide stays in the
  // window and no notice is posted; afterwards the view is gone and the notice has come exactly
  // once.
  env.loop.advance(platform::seconds(1.0));
  EXPECT_EQ(dismissed, 0);
  EXPECT_TRUE(guide->view()->superview());
  env.loop.advance(platform::seconds(0.3));
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(guide->view()->superview());
}

}  // namespace
