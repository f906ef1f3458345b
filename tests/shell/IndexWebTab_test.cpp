/*
 * Checks how a home tab that shows a web page reacts to loads, links, failed loads and
 * notifications, with a recording engine in place of a real browser. The fixture installs the
 * engine factory and the screen hooks first and only then makes and shows the tab, so that the tab
 * picks them up. Tests play the page's side by calling `navigate` or `failLoad` on the engine, and
 * the app's side by posting notifications. The results are read from the engine's loads, scripts
 * and reload count, from the recorded rooms and login pages, and from the retry buttons in the web
 * view.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataservice/QVRoomItem.h"
#include "dataservice/UserManager.h"
#include "platform/FakeReachability.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/RecordingWebEngine.h"
#include "screens/ComingSoonScreen.h"
#include "shell/ShellNotifications.h"
#include "shell/ShellTestEnvironment.h"
#include "shell/web/IndexWebViewController.h"

namespace ui = platform::ui;

namespace {

// A web tab of the home index on a recording engine, shown in a window.
struct IndexWebTab : ::testing::Test {
  ShellTestEnvironment env;
  // Starts online, because a failed load offers its retry button only while the network is up.
  platform::FakeReachability network{platform::NetworkStatus::ReachableViaWiFi};
  // Empty until the factory in SetUp runs; after that it is the engine most recently handed out,
  // which the tests drive directly.
  std::shared_ptr<ui::RecordingWebEngine> engine;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<IndexWebViewController> tab;
  std::vector<std::string> enteredRooms;
  std::vector<int> loginHubs;

  void SetUp() override {
    // Must come before the tab is made and shown: otherwise `engine` would stay null and the tests
    // would dereference it.
    ui::setWebEngineFactory([this] {
      engine = std::make_shared<ui::RecordingWebEngine>();
      engine->setCompletesLoads(false);  // each load waits for the test's finish or failure
      engine->setAnswerer([](const ui::RecordingWebEngine::Script&) { return ui::ScriptResult{true, "", {}}; });
      return engine;
    });
    // Records the room and returns no screen, so entering a room shows only in `enteredRooms`. A
    // room without an id is recorded as an empty string.
    ScreenHooks::setLiveRoomScreenMaker([this](const std::shared_ptr<QVRoomItem>& room, const auto&) {
      enteredRooms.push_back(room->roomId.value_or(""));
      return std::shared_ptr<ui::ViewController>();
    });
    // Records the kind of login page as its number and opens nothing; the link test below expects
    // 2.
    ShellScreens::shared().remindLogin = [this](RemindLoginViewController::PushType pushType,
                                                RemindLoginViewController::DragBack,
                                                const std::weak_ptr<LoginSuccessDelegate>&) {
      loginHubs.push_back(static_cast<int>(pushType));
      return std::shared_ptr<BaseUIViewController>();
    };
    tab = IndexWebViewController::make(env.service.baseUrl() + "/web/tab.html");
    window->setRootViewController(tab);
    window->makeKeyAndVisible();
    env.loop.runUntilIdle();
  }
  // The factory is global and captures this fixture, so it has to be replaced before the fixture
  // is destroyed.
  void TearDown() override { ui::setWebEngineFactory({}); }

  // A key is left out altogether when its argument is unset, so a test can send an address, a
  // script or both.
  void banner(const std::optional<std::string>& url, const std::optional<std::string>& script) {
    platform::UserInfo info;
    if (url) info[kNoticeKey_Url] = *url;
    if (script) info[kNoticeKey_JS] = *script;
    platform::NotificationCenter::defaultCenter().post(
        platform::Notification{kLoadAppointUrlNotification, nullptr, {}, info});
  }
  // Counts the buttons instead of looking for one, since repeated failures add more.
  size_t retryButtons() const {
    size_t n = 0;
    for (const auto& sub : tab->webView()->subviews())
      n += sub->tag() == IndexWebViewController::kRetryButtonTag ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST_F(IndexWebTab, TheTabLoadsItsPage) {
  ASSERT_EQ(engine->loads().size(), 1U);
  EXPECT_EQ(engine->loads().front().url, env.service.baseUrl() + "/web/tab.html");
  // The address for a later retry is already remembered when the load starts, before anything has
  // failed.
  EXPECT_EQ(tab->failedRequestUrlString(), env.service.baseUrl() + "/web/tab.html");
}

TEST_F(IndexWebTab, ABannersScriptWinsOverItsAddressAndOnlyWebAddressesAreLoaded) {
  banner("https://example.com/a", "showTab(2)");
  ASSERT_FALSE(engine->scripts().empty());
  EXPECT_EQ(engine->scripts().back().text, "showTab(2)");
  // Still only the tab's first load: the address sent along with the script was ignored.
  EXPECT_EQ(engine->loads().size(), 1U);

  struct Case {
    std::string url;
    bool loaded;
  };
  // Addresses with http, https and ftp are loaded; a room link, a local file and a javascript
  // address are not.
  const std::vector<Case> cases = {
      {"https://example.com/b", true},    {"http://example.com/c", true}, {"ftp://example.com/d", true},
      {"kuvkuv://kuvkuv::1::1:5", false}, {"file:///etc/passwd", false},  {"javascript:alert(1)", false},
  };
  for (const auto& c : cases) {
    const auto before = engine->loads().size();
    banner(c.url, std::nullopt);
    EXPECT_EQ(engine->loads().size() > before, c.loaded) << c.url;
  }
  // The last accepted address is the one kept for a retry; the three refused after it did not
  // overwrite it.
  EXPECT_EQ(tab->failedRequestUrlString(), "ftp://example.com/d");
}

TEST_F(IndexWebTab, ARoomLinkEntersTheRoomAndIsStillAllowed) {
  // The return value tells whether the engine may follow the link. The number at the end of a 1::1
  // link is the room id, here 880012.
  EXPECT_TRUE(engine->navigate("kuvkuv://kuvkuv::1::1:880012"));
  EXPECT_EQ(enteredRooms, std::vector<std::string>{"880012"});
  EXPECT_TRUE(engine->navigate("kuvkuv://kuvkuv::1::1:88x"));
  EXPECT_EQ(enteredRooms.size(), 1U) << "a room id that is no number enters nothing";
  // In an 8::21 link the last number selects the action: 2 opens the login page, while 3 does
  // nothing here.
  EXPECT_TRUE(engine->navigate("kuvkuv://kuvkuv::8::21:2"));
  EXPECT_EQ(loginHubs, std::vector<int>{2});
  EXPECT_TRUE(engine->navigate("kuvkuv://kuvkuv::8::21:3")) << "neither handled nor blocked";
  EXPECT_EQ(loginHubs.size(), 1U);
}

TEST_F(IndexWebTab, AFailedLoadOffersRetryWithTheNetworkUpAndTheRetryLoadsThePageAgain) {
  engine->failLoad({"net", -1, "down"});
  env.loop.runUntilIdle();
  EXPECT_EQ(retryButtons(), 1U);
  // Calls the failure handler directly, which gives a second failure with no new load in between.
  tab->didFailLoadWithError(*tab->webView(), {"net", -1, "down"});
  EXPECT_EQ(retryButtons(), 2U) << "a second failure adds another";
  engine->navigate(env.service.baseUrl() + "/web/other.html");
  EXPECT_EQ(retryButtons(), 1U) << "the next navigation removes one";

  const auto before = engine->loads().size();
  for (const auto& sub : tab->webView()->subviews()) {
    if (auto button = std::dynamic_pointer_cast<ui::Button>(sub)) {
      button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
      // The tap takes the button out of the web view, so the loop must not go on walking the
      // subviews after it.
      break;
    }
  }
  ASSERT_EQ(engine->loads().size(), before + 1);
  // The retry loads the tab's own page, not other.html, to which the engine had just navigated.
  EXPECT_EQ(engine->loads().back().url, env.service.baseUrl() + "/web/tab.html");
  EXPECT_EQ(retryButtons(), 0U);

  network.setStatus(platform::NetworkStatus::NotReachable);
  // Lets the tab take in the lost network before the load fails.
  env.loop.runUntilIdle();
  engine->failLoad({"net", -1, "down"});
  env.loop.runUntilIdle();
  EXPECT_EQ(retryButtons(), 0U) << "offline: the bubble, no button";
}

TEST_F(IndexWebTab, ALoginReloadsThePageWithTheNewCookies) {
  const int reloads = engine->reloadCount();
  platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);
  EXPECT_EQ(engine->reloadCount(), reloads + 1);
  // This address is loaded afresh, so the reload count must stay where the login left it.
  banner("https://example.com/x", std::nullopt);
  EXPECT_EQ(engine->reloadCount(), reloads + 1) << "a load carries its cookies without a reload";
}
