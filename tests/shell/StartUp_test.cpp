// Start-up's order of steps, its one InitRequestSuccessNotification, the splash and the
// foreground refresh, against recorded start-up services.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ShellTestEnvironment.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/ResponseItem.h"
#include "dataservice/UserManager.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/DrawerController.h"
#include "roomkit/RoomRouter.h"
#include "screens/BaseUIViewController.h"
#include "screens/QVNavigationController.h"
#include "shell/ShellNotifications.h"
#include "shell/drawer/CategoryViewController.h"
#include "shell/main/MainViewController.h"
#include "shell/start/AppDelegate.h"
#include "shell/start/PurchaseHooks.h"
#include "shell/start/StartUpServices.h"
#include "shell/terms/GuidanceManager.h"
#include "shell/terms/GuidanceViewController.h"

namespace {

// Records each step by name; requests wait for the test's answer.
class RecordedServices : public StartUpServices {
 public:
  // Steps with an effect append their name, with the argument in brackets; the questions (isLogin,
  // meckToken, grayscale and the like) only return a field. A new question therefore changes no
  // expected text, while a new step must be added to the texts below.
  std::vector<std::string> calls;
  // Filled when the matching request is sent, so a test can answer only after that step has run. A
  // second init request replaces the first pair: calling initSuccess then answers the newer
  // request.
  ResponseHandler initSuccess, initFail, loginSuccess, loginFail;
  bool login = false;
  std::string meck;
  bool savedAccount = false;
  bool reachable = true;
  std::string grayscaleFlag = "0";

  void sendInitRequest(Target, ResponseHandler s, ResponseHandler f) override {
    calls.push_back("init");
    // The handlers are kept, not called, which holds start-up between request and answer for as
    // long as a test needs.
    initSuccess = std::move(s);
    initFail = std::move(f);
  }
  void sendMeckLogin(const std::string& token, Target, ResponseHandler s, ResponseHandler f) override {
    calls.push_back("meckLogin(" + token + ")");
    loginSuccess = std::move(s);
    loginFail = std::move(f);
  }
  void requestHomeList(const std::string& url, Target, ResponseHandler, ResponseHandler) override {
    // Both handlers are dropped: the home list is asked for but gets no answer in these tests.
    calls.push_back("homeList(" + url + ")");
  }
  bool isLogin() override { return login; }
  void setIsLogin(bool on) override {
    calls.push_back(on ? "setIsLogin(1)" : "setIsLogin(0)");
    // The write is kept as well as logged, so a later isLogin() agrees with it.
    login = on;
  }
  std::string meckToken() override { return meck; }
  bool hasSavedAccount() override { return savedAccount; }
  void restorePreviousLogin() override { calls.push_back("restorePreviousLogin"); }
  void becomeGuest() override { calls.push_back("becomeGuest"); }
  void reportDeviceToken(const std::string& type) override { calls.push_back("deviceToken(" + type + ")"); }
  bool isNetworkReachable() override { return reachable; }
  void addGrayscaleHeader() override { calls.push_back("grayscaleHeader"); }
  std::string grayscale() override { return grayscaleFlag; }
  void startAnalytics(const std::string& flag) override { calls.push_back("analytics(" + flag + ")"); }
  void updateGiftResourceData() override { calls.push_back("giftCatalogue"); }
  void startPackageGifts() override { calls.push_back("packageGifts"); }
  void registerForRemoteNotifications() override { calls.push_back("remoteNotifications"); }
  void startTrackLog() override { calls.push_back("trackLog"); }
  void openRoomQuerySessions() override { calls.push_back("roomQuery"); }
  void copyChatBoardPagesIfNeeded() override { calls.push_back("chatBoardCopy"); }
  void updateChatBoardPages() override { calls.push_back("chatBoardUpdate"); }
  void showTermsIfNeverAgreed() override { calls.push_back("terms"); }
  void requestCheckAppVersion() override { calls.push_back("versionCheck"); }
  bool versionCheckSucceeded() override { return false; }
  void requestDailyActivity() override { calls.push_back("dailyActivity"); }
  void updatePaymentAmounts() override { calls.push_back("priceList"); }

  // The calls since `from`, as one text.
  [[nodiscard]] std::string since(size_t from) const {
    // With calls {"init", "terms"}, since(0) gives "init terms", since(1) gives "terms" and
    // since(2) an empty text. Comparing one text catches a missing, extra or moved step alike.
    std::string out;
    for (size_t i = from; i < calls.size(); ++i) out += (out.empty() ? "" : " ") + calls[i];
    return out;
  }
};

// Each test body starts with the application launched and its init request still unanswered. Tests
// that need other services or launch options replace `services` and `app` and launch again.
class StartUpTest : public ::testing::Test {
 protected:
  // Declared first, so the sandbox, the clock and the reset shared objects are in place before the
  // other members are made, and it is destroyed after them.
  ShellTestEnvironment env;
  std::shared_ptr<RecordedServices> services = std::make_shared<RecordedServices>();
  std::shared_ptr<AppDelegate> app;
  int initNotices = 0;
  int loginNotices = 0;
  int categoryRefreshes = 0;
  std::vector<platform::ObserverToken> tokens;

  void SetUp() override {
    auto& center = platform::NotificationCenter::defaultCenter();
    // The observers are registered before the launch, so a notice posted during it would be
    // counted too.
    tokens.push_back(center.observe(InitRequestSuccessNotification, nullptr, [this](const auto&) { ++initNotices; }));
    tokens.push_back(center.observe(UserLoginSuccessNotification, nullptr, [this](const auto&) { ++loginNotices; }));
    tokens.push_back(
        center.observe(UpdateCategoryListNotification, nullptr, [this](const auto&) { ++categoryRefreshes; }));
    app = AppDelegate::make({"home.example:8080"}, services);
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an application
    // that did not launch.
    ASSERT_TRUE(app->didFinishLaunchingWithOptions());
  }
  // UserManager is shared by the whole process and the environment does not reset it, so a login
  // left here would reach the next test.
  void TearDown() override { UserManager::shareUserManager().setIsLogin(false); }

  // The item is left empty: which handler the test calls decides between success and failure.
  static ResponsePtr answer() { return std::make_shared<ResponseItem>(); }
  // The splash's fade is over.
  void fadeOut() { env.loop.advance(platform::seconds(AppDelegate::kSplashFadeSeconds + 0.1)); }
};

TEST_F(StartUpTest, LaunchStartsTheServicesInOrderBehindTheSplash) {
  // The init request goes out first, and the remaining steps do not wait for its answer. The host
  // and port given to AppDelegate::make reappear in the home list's address.
  EXPECT_EQ(services->since(0),
            "init giftCatalogue packageGifts remoteNotifications trackLog roomQuery chatBoardCopy "
            "homeList(http://home.example:8080/index/getindex.do?type=1)");
  EXPECT_TRUE(app->showsSplash());
  EXPECT_TRUE(app->isLoadOnce());
  EXPECT_EQ(app->drawerController()->maximumLeftDrawerWidth(), 265);
  // The nesting is navigation controller, then drawer, then main screen, so pages pushed later
  // cover the drawer as well.
  EXPECT_EQ(app->drawerController()->centerViewController(), app->mainViewController());
  EXPECT_EQ(app->qvNavigationController()->viewControllers().front(), app->drawerController());
}

// The scenario table: what each first init answer leads to.
struct Scenario {
  // Goes into SCOPED_TRACE, so a failing check names its row.
  const char* name;
  bool succeed;
  bool loggedIn;
  const char* meck;
  bool savedAccount;
  const char* followUps;  // the calls after the answer
  int loginNotices;
  // Read after one fade time has passed since the answer.
  bool splashGone;
};

TEST_F(StartUpTest, EachFirstAnswerPostsOneInitNoticeAndItsFollowUps) {
  // The rows differ in what they leave out. Only a success updates the chat board, adds the
  // grayscale header and asks for the daily activity. A user already logged in gets no
  // deviceToken(0). With a meck token the sequence stops at the login request, so device token,
  // analytics, daily activity and price list are absent until that is answered.
  const Scenario scenarios[] = {
      {"success, guest", true, false, "", false,
       "chatBoardUpdate terms versionCheck grayscaleHeader deviceToken(0) analytics(0) dailyActivity priceList", 0,
       true},
      {"success, logged in", true, true, "", false,
       "chatBoardUpdate terms versionCheck grayscaleHeader analytics(0) dailyActivity priceList", 1, true},
      {"success, meck token", true, false, "tok", false,
       "chatBoardUpdate terms versionCheck grayscaleHeader meckLogin(tok)", 0, false},
      {"failure, saved account", false, false, "", true,
       "restorePreviousLogin terms versionCheck deviceToken(0) analytics(0) priceList", 1, true},
      {"failure, no account", false, false, "", false,
       "becomeGuest terms versionCheck deviceToken(0) analytics(0) priceList", 0, true},
  };
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.name);
    // Every row gets new services and a new delegate, because the init notice is posted once per
    // launch and a reused delegate would post none for the second row.
    services = std::make_shared<RecordedServices>();
    services->login = s.loggedIn;
    services->meck = s.meck;
    services->savedAccount = s.savedAccount;
    app = AppDelegate::make({"home.example"}, services);
    app->didFinishLaunchingWithOptions();
    // Zeroed after the launch and before the answer, so the counts below belong to this answer
    // alone and not to an earlier row.
    initNotices = loginNotices = 0;
    // Marks the end of the launch calls; since(before) then holds only what the answer caused.
    const size_t before = services->calls.size();
    (s.succeed ? services->initSuccess : services->initFail)(answer());
    EXPECT_EQ(services->since(before), s.followUps);
    EXPECT_EQ(initNotices, 1);
    EXPECT_EQ(loginNotices, s.loginNotices);
    // Success and failure both end the first load and count as initialized; only isSuccessInit
    // tells them apart.
    EXPECT_FALSE(app->isLoadOnce());
    EXPECT_TRUE(app->isInitialized());
    EXPECT_EQ(app->isSuccessInit(), s.succeed);
    fadeOut();
    // In the meck token row the splash must still be up here, although the fade time has passed.
    EXPECT_EQ(!app->showsSplash(), s.splashGone);
  }
}

TEST_F(StartUpTest, TheMeckTokenPathKeepsTheSplashUntilTheLoginAnswers) {
  // Set after SetUp has launched the application, which works because the token is read when the
  // init answer arrives.
  services->meck = "tok";
  services->initSuccess(answer());
  fadeOut();
  EXPECT_TRUE(app->showsSplash());
  // The init notice does not wait for the login; only the splash does.
  EXPECT_EQ(initNotices, 1);
  // A failed login still ends the wait: the device token is reported as type 0, the splash fades,
  // and no login notice is posted.
  services->loginFail(answer());
  EXPECT_EQ(services->calls.back(), "deviceToken(0)");
  fadeOut();
  EXPECT_FALSE(app->showsSplash());
  EXPECT_EQ(loginNotices, 0);
}

TEST_F(StartUpTest, ASecondInitAfterAFailurePostsNoSecondNotice) {
  services->initFail(answer());
  EXPECT_EQ(initNotices, 1);
  // The clock does not move between leaving and returning: after a failed init, coming back with
  // the network up retries at once, whatever the time away.
  platform::postApplicationEvent(platform::ApplicationEvent::DidEnterBackground);
  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  // One init from the launch in SetUp and one from the return.
  EXPECT_EQ(std::count(services->calls.begin(), services->calls.end(), "init"), 2);
  EXPECT_TRUE(app->showsSplash());
  // This is the handler of the second request. Its success must not post again, since listeners
  // were already told after the failure.
  services->initSuccess(answer());
  EXPECT_EQ(initNotices, 1);
}

TEST_F(StartUpTest, AFailedInitWithTheNetworkDownDoesNothingOnReturn) {
  services->initFail(answer());
  services->reachable = false;
  platform::postApplicationEvent(platform::ApplicationEvent::DidEnterBackground);
  // Three hours is well past the 7200 second limit, so the empty result below comes from the
  // missing network and not from too short an absence.
  env.loop.advance(std::chrono::hours(3));
  const size_t before = services->calls.size();
  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  EXPECT_EQ(services->since(before), "");
  EXPECT_EQ(categoryRefreshes, 0);
}

TEST_F(StartUpTest, TheConfigurationIsRefreshedAfter7200SecondsAwayNotBefore) {
  services->initSuccess(answer());
  fadeOut();
  platform::postApplicationEvent(platform::ApplicationEvent::DidEnterBackground);
  // 7199900 ms is 7199.9 s, a tenth of a second under the limit. The return then asks only for the
  // daily activity and the version check.
  env.loop.advance(std::chrono::milliseconds(7199900));
  size_t before = services->calls.size();
  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  EXPECT_EQ(services->since(before), "dailyActivity versionCheck");
  EXPECT_EQ(categoryRefreshes, 0);
  EXPECT_FALSE(app->showsSplash());

  platform::postApplicationEvent(platform::ApplicationEvent::DidEnterBackground);
  // Exactly 7200 s already counts as long enough. The time away is measured from the latest
  // DidEnterBackground; the earlier absence is not added.
  env.loop.advance(std::chrono::seconds(7200));
  before = services->calls.size();
  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  // The new init is under way: the version check waits for its answer.
  EXPECT_EQ(services->since(before), "dailyActivity init");
  EXPECT_EQ(categoryRefreshes, 1);
  // The splash was gone after the short absence, so the refresh has put it up again.
  EXPECT_TRUE(app->showsSplash());
}

TEST_F(StartUpTest, AGrayscaleFlagOtherThanZeroOrOneStartsNoAnalytics) {
  for (const char* flag : {"", "2"}) {
    services = std::make_shared<RecordedServices>();
    services->grayscaleFlag = flag;
    app = AppDelegate::make({"home.example"}, services);
    app->didFinishLaunchingWithOptions();
    // Both handlers of the same request are called, one after the other, so the success path and
    // the failure path are each checked with this flag.
    services->initSuccess(answer());
    services->initFail(answer());
    // rfind with position 0 can match only at the start of the text, which makes it a prefix test:
    // "analytics(2)" would give 0, any other call npos.
    for (const auto& call : services->calls) EXPECT_EQ(call.rfind("analytics", 0), std::string::npos) << flag;
  }
}

// A notification whose opening started the application: acted on at launch as opened, a room
// entry waiting for the init answer as every room push does.
TEST_F(StartUpTest, ThePushThatStartedTheApplicationIsActedOn) {
  std::vector<std::string> pages;
  std::vector<std::string> rooms;
  // The makers return a plain screen, so the router has something to push while the test records
  // what was asked for.
  RoomRouter::shared().webPage = [&](const WebPageRoute& route) -> RoomRouter::ScreenPtr {
    pages.push_back(route.url);
    return std::make_shared<BaseUIViewController>();
  };
  ScreenHooks::setLiveRoomScreenMaker([&](const std::shared_ptr<QVRoomItem>& room, const auto&) {
    rooms.push_back(room->roomId.value_or(""));
    return std::make_shared<BaseUIViewController>();
  });
  // push("2", "12345") builds {"aps":{"kuvkuv":{"actionId":"2","params":"12345",...}}}. The
  // arguments are pasted in unescaped, so they must hold no quotes or backslashes.
  const auto push = [](const char* action, const char* params) {
    return std::string(R"({"aps":{"kuvkuv":{"actionId":")") + action + R"(","params":")" + params +
           R"(","act_id":"9","pushId":"p1"}}})";
  };
  // A web page at once.
  services = std::make_shared<RecordedServices>();
  app = AppDelegate::make({"home.example"}, services);
  app->didFinishLaunchingWithOptions({push("1", "http://127.0.0.1:9/notice.html")});
  // Checked before any init answer and without moving the clock: the page opens during the launch
  // call itself.
  EXPECT_EQ(pages, std::vector<std::string>{"http://127.0.0.1:9/notice.html"});
  // The drawer at the root and the web page on top of it.
  EXPECT_EQ(app->qvNavigationController()->viewControllers().size(), 2u);

  // A room once the init answer is in.
  services = std::make_shared<RecordedServices>();
  app = AppDelegate::make({"home.example"}, services);
  app->didFinishLaunchingWithOptions({push("2", "12345")});
  EXPECT_TRUE(rooms.empty());
  env.loop.advance(platform::seconds(1));
  services->initSuccess(answer());
  // The room opens some time after the answer, so the clock is moved on before looking.
  env.loop.advance(platform::seconds(1.5));
  EXPECT_EQ(rooms, std::vector<std::string>{"12345"});
  // RoomRouter is shared and the environment does not reset it. The hook refers to vectors local
  // to this test, so it must be removed before they go.
  RoomRouter::shared().webPage = nullptr;
}

TEST_F(StartUpTest, TheDefaultPriceListStepRefreshesThePriceList) {
  int refreshes = 0;
  PurchaseHooks::shared().updatePaymentAmountData = [&] { ++refreshes; };
  // Uses the real services, not the recording ones, to show that this step ends in the purchase
  // hook.
  makeDefaultStartUpServices()->updatePaymentAmounts();
  EXPECT_EQ(refreshes, 1);
  // The hook captures a local counter by reference and PurchaseHooks outlives the test.
  PurchaseHooks::shared() = {};
}

// The main screen is made at launch; undone purchases are delivered then, once.
TEST_F(StartUpTest, LaunchDeliversWhatPurchasesLeftUndone) {
  int checks = 0;
  // SetUp's launch came before this hook was set and is not counted, hence the second launch
  // below.
  PurchaseHooks::shared().checkUncompletedIAP = [&] { ++checks; };
  services = std::make_shared<RecordedServices>();
  app = AppDelegate::make({"home.example"}, services);
  app->didFinishLaunchingWithOptions();
  EXPECT_EQ(checks, 1);
  services->initSuccess(answer());
  env.loop.advance(platform::seconds(5));
  // Neither the init answer nor five more seconds starts another delivery.
  EXPECT_EQ(checks, 1);
  PurchaseHooks::shared() = {};
}

TEST_F(StartUpTest, AClosedGuideCountsAsShownForThisVersion) {
  ASSERT_TRUE(GuidanceManager().needShowGuidancePage());
  // The notice is posted without a guide on screen. Each GuidanceManager here is a temporary, so
  // the changed answer must come from stored state.
  platform::NotificationCenter::defaultCenter().post(GuidanceViewController::kDismissNotification);
  EXPECT_FALSE(GuidanceManager().needShowGuidancePage());
  EXPECT_EQ(GuidanceManager().guidancePlayedStateString(), GuidanceManager().versionString());
}

}  // namespace
