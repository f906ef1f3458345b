// Remote notifications and the URLs other applications open.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ShellTestEnvironment.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/ThirdPlatNativeLoginManager.h"
#include "dataservice/TokenManager.h"
#include "roomkit/RoomRouter.h"
#include "screens/BaseUIViewController.h"
#include "screens/QVNavigationController.h"
#include "shell/push/RemoteNotifications.h"
#include "shell/push/ShellAppHooks.h"
#include "shell/push/ShellApplicationDelegate.h"

namespace {

using Json = nlohmann::ordered_json;
namespace ui = platform::ui;

// The custom fields sit under "kuvkuv" inside "aps", next to the alert, so a payload carrying
// "kuvkuv" at the top level counts as having no aps. The act_id and pushId are fixed; the tests
// look for "p1" again in the visit report.
Json payload(const std::string& action, const std::string& params) {
  return {{"aps",
           {{"alert", "主播上麦啦"},
            {"kuvkuv", {{"actionId", action}, {"params", params}, {"act_id", "9"}, {"pushId", "p1"}}}}}};
}

// A screen that stands for the room screen.
class FakeRoomScreen : public BaseUIViewController {
 public:
  // Room ids the switchRoom hook was given, in call order. It shows that an existing screen was
  // reused, where roomsMade shows that a new one was built.
  std::vector<std::string> switchedTo;
};

// Puts a RemoteNotifications on a navigation stack whose room and web page makers just record what
// they were asked for, so a test can tell which route a push took.
class PushTest : public ::testing::Test {
 protected:
  // The clock has to be chosen while env is being constructed, so a derived fixture passes it up
  // through this constructor.
  explicit PushTest(platform::ClockMode clock = platform::ClockMode::Real) : env(clock) {}
  ShellTestEnvironment env;
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<QVNavigationController> navigation =
      QVNavigationController::withRootViewController(std::make_shared<BaseUIViewController>());
  // The lambda given to pushes reads this flag on every call, so a test can change the answer
  // while a push is still waiting.
  bool initialized = true;
  std::shared_ptr<RemoteNotifications> pushes = RemoteNotifications::make([this] { return initialized; });
  std::vector<std::string> roomsMade;
  std::vector<std::string> pagesMade;

  void SetUp() override {
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    ScreenHooks::setRootNavigationController(navigation);
    ScreenHooks::setLiveRoomScreenMaker([this](const std::shared_ptr<QVRoomItem>& room, const auto&) {
      roomsMade.push_back(room->roomId.value_or(""));
      return std::make_shared<FakeRoomScreen>();
    });
    // Replaces the router's web page maker, so a web push adds an address to pagesMade and pushes
    // a plain screen instead of loading anything.
    RoomRouter::shared().webPage = [this](const WebPageRoute& route) -> RoomRouter::ScreenPtr {
      pagesMade.push_back(route.url);
      return std::make_shared<BaseUIViewController>();
    };
    auto& hooks = ShellAppHooks::shared();
    // The push code learns through these two hooks which screen is a room screen and how to switch
    // it; here both rest on the FakeRoomScreen type.
    hooks.isRoomScreen = [](const ui::ViewController& screen) {
      return dynamic_cast<const FakeRoomScreen*>(&screen) != nullptr;
    };
    hooks.switchRoom = [](ui::ViewController& screen, const std::shared_ptr<QVRoomItem>& room) {
      dynamic_cast<FakeRoomScreen&>(screen).switchedTo.push_back(room->roomId.value_or(""));
    };
    env.loop.runUntilIdle();
  }
  void TearDown() override {
    // The hooks and the router are shared by the whole process, and webPage captures this fixture,
    // so both are reset before the fixture is destroyed. The application state goes back to Active
    // because the table test leaves it Inactive.
    ShellAppHooks::shared() = {};
    RoomRouter::shared().webPage = nullptr;
    ui::Application::shared().setApplicationState(ui::ApplicationState::Active);
  }
  // Counts over every request the service has seen so far, so callers compare it with a count
  // taken beforehand.
  size_t visitReports() {
    size_t n = 0;
    for (const auto& seen : env.service.requests()) n += seen.path == "/system/visitedpush.do" ? 1 : 0;
    return n;
  }
};

// Runs each payload through the same fixture. An inactive app reports a payload with aps even when
// its action opens nothing, such as the room id "1001&x=1"; an active app neither acts nor
// reports.
TEST_F(PushTest, AnOpenedNotificationActsByItsActionAndIsReported) {
  struct Case {
    const char* name;
    ui::ApplicationState state;
    Json payload;
    size_t rooms;
    size_t pages;
    size_t browsed;
    bool reported;
  };
  const auto inactive = ui::ApplicationState::Inactive;
  const Case cases[] = {
      {"active: nothing at all", ui::ApplicationState::Active, payload("2", "1001"), 0, 0, 0, false},
      {"no aps", inactive, Json{{"kuvkuv", {{"actionId", "2"}}}}, 0, 0, 0, false},
      {"room", inactive, payload("2", "1001"), 1, 0, 0, true},
      {"not a room id", inactive, payload("2", "1001&x=1"), 0, 0, 0, true},
      {"web page", inactive, payload("1", "https://e.x/a"), 0, 1, 0, true},
      {"no web address", inactive, payload("1", "file:///etc/passwd"), 0, 0, 0, true},
      {"nothing to do", inactive, payload("3", ""), 0, 0, 0, true},
      {"browser", inactive, payload("4", "http://e.x/b"), 0, 0, 1, true},
      {"browser, no web address", inactive, payload("4", "javascript:alert(1)"), 0, 0, 0, true},
      {"unknown action", inactive, payload("9", "x"), 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    roomsMade.clear();
    pagesMade.clear();
    // The list of opened URLs grows across the cases, so the difference is checked: the "browser"
    // case adds 1 and the others 0.
    const size_t browsedBefore = ui::Application::shared().openedURLs().size();
    const size_t reportsBefore = visitReports();
    // Starts from a badge of 4 so that the 0 expected below must come from the call, in the active
    // case as well.
    ui::Application::shared().setApplicationIconBadgeNumber(4);
    ui::Application::shared().setApplicationState(c.state);
    pushes->didReceiveRemoteNotification(c.payload);
    EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(roomsMade.size(), c.rooms);
    EXPECT_EQ(pagesMade.size(), c.pages);
    EXPECT_EQ(ui::Application::shared().openedURLs().size() - browsedBefore, c.browsed);
    if (c.reported) {
      ASSERT_TRUE(env.loop.runUntil([&] { return visitReports() == reportsBefore + 1; }, std::chrono::seconds(30)));
      EXPECT_EQ(env.service.requests().back().params.at("push_id"), "p1");
    } else {
      // Nothing signals that a report was not sent, so the loop runs for 300 ms with a condition
      // that stays false before the count is compared.
      env.loop.runUntil([] { return false; }, std::chrono::milliseconds(300));
      EXPECT_EQ(visitReports(), reportsBefore);
    }
    // Back to the root, so that each case starts without a room screen on the stack; with one
    // there, a room push would switch it and make no new screen.
    navigation->popToRootViewControllerAnimated(false);
  }
}

// The stack is root, room and two more screens, 4 in all. The push must pop the upper two, leaving
// 2, and hand "2002" to the existing room screen without making another.
TEST_F(PushTest, ARoomPushPopsTheScreensAboveTheRoomScreenAndSwitchesIt) {
  auto room = std::make_shared<FakeRoomScreen>();
  // Pushed as the app pushes (the stack keeps a picture per screen for its pops).
  navigation->customPushViewController(room, false);
  navigation->customPushViewController(std::make_shared<BaseUIViewController>(), false);
  navigation->customPushViewController(std::make_shared<BaseUIViewController>(), false);
  pushes->enterRoomWithRoomId("2002", "9");
  env.loop.runUntilIdle();
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_EQ(navigation->topViewController(), room);
  EXPECT_EQ(room->switchedTo, std::vector<std::string>{"2002"});
  EXPECT_TRUE(roomsMade.empty());
  // On top already: nothing is popped.
  pushes->enterRoomWithRoomId("2003", "9");
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_EQ(room->switchedTo.back(), "2003");
}

class DeferredPushTest : public PushTest {
 protected:
  // With a virtual clock the two-second wait passes through advance(), so the test can stop
  // exactly before and on the retry.
  DeferredPushTest() : PushTest(platform::ClockMode::Virtual) {}
};

TEST_F(DeferredPushTest, ARoomPushBeforeTheInitAnswerIsTriedOnceTwoSecondsLater) {
  initialized = false;
  pushes->enterRoomWithRoomId("1001", "9");
  env.loop.advance(platform::seconds(1.0));
  initialized = true;  // the init answer after 1 s
  EXPECT_TRUE(roomsMade.empty());
  // 1 s + 1 s reaches the retry at 2 s, which now finds the init answer and enters the room.
  env.loop.advance(platform::seconds(1.0));
  EXPECT_EQ(roomsMade, std::vector<std::string>{"1001"});

  roomsMade.clear();
  initialized = false;
  pushes->enterRoomWithRoomId("1002", "9");
  // The retry at 2 s still finds no init answer. The answer at 2.1 s comes too late, and 5 s more
  // bring no second retry.
  env.loop.advance(platform::seconds(2.1));
  initialized = true;  // later than 2 s: the push was dropped
  env.loop.advance(platform::seconds(5));
  EXPECT_TRUE(roomsMade.empty());
}

TEST_F(PushTest, TheSameDeviceTokenIsNotReportedAgain) {
  auto& tokens = TokenManager::shareTokenManager();
  const std::vector<uint8_t> token{0x0a, 0x1b, 0x2c, 0x3d};
  tokens.setDeviceTokenValue(token);
  EXPECT_FALSE(tokens.deviceTokenDiffersFrom(token));
  const size_t before = env.service.requests().size();
  pushes->didRegisterForRemoteNotificationsWithDeviceToken(token);
  env.loop.runUntil([] { return false; }, std::chrono::milliseconds(300));
  EXPECT_EQ(env.service.requests().size(), before);
  // One changed byte, 3d to 3e, makes the token a new one. It is kept as lowercase hex, two digits
  // a byte and without separators.
  pushes->didRegisterForRemoteNotificationsWithDeviceToken({0x0a, 0x1b, 0x2c, 0x3e});
  EXPECT_EQ(tokens.deviceToken(), "0a1b2c3e");
}

TEST(OpenedUrls, TheWalletReturnOnlyOnItsOwnSchemeAndTheOwnSchemeStartsNothing) {
  ShellTestEnvironment env;
  std::vector<std::string> wallet;
  // The hook captures the local wallet list by reference, so the shared hooks must be reset before
  // this test returns.
  ShellAppHooks::shared().walletReturn = [&](const std::string& url) {
    wallet.push_back(url);
    return true;
  };
  ShellApplicationDelegate delegate(nullptr);
  struct Case {
    const char* url;
    bool handled;
    bool toWallet;
  };
  // The wallet scheme matches in any letter case. The app's own scheme counts as handled without
  // reaching the wallet, while other schemes, text without a scheme and an empty string are
  // refused.
  const Case cases[] = {{"kuvkuv-alipay://safepay/?resultStatus=9000", true, true},
                        {"KUVKUV-ALIPAY://safepay/", true, true},
                        {"other://safepay/?resultStatus=9000", false, false},
                        {"kuvkuv://kuvkuv::1::1:1001", true, false},
                        {"http://www.kuvkuv.com/", false, false},
                        {"no scheme at all", false, false},
                        {"", false, false}};
  for (const auto& c : cases) {
    wallet.clear();
    EXPECT_EQ(delegate.openURL(c.url, ""), c.handled) << c.url;
    EXPECT_EQ(wallet.size(), c.toWallet ? 1u : 0u) << c.url;
  }
  ShellAppHooks::shared() = {};
}

}  // namespace
