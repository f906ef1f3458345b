/*
 * Loads pages into a web screen whose engine records requests, and checks which login cookies
 * travel with them, how the screen answers logout, login and a lost network, and what is stopped
 * when it goes away. SetUp saves three tokens and shows the screen on a root stack; a load then
 * refills the shared cookie store from those tokens according to the host of the address. Token
 * manager, cookie store and notification center are shared objects, so what one step leaves in
 * them is seen by the next.
 */
#include <gtest/gtest.h>

#include "dataservice/TokenManager.h"
#include "dataservice/UserManager.h"
#include "platform/FakeReachability.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RecordingWebEngine.h"
#include "screens/NoNetworkPage.h"
#include "screens/ScreensTestEnvironment.h"
#include "screens/WebLoginCookies.h"
#include "support/screens/WebScreenTestSupport.h"

namespace ui = platform::ui;

namespace {

// Returns nullopt for a missing cookie but an empty string for one with an empty value. The logout
// test depends on that difference.
std::optional<std::string> cookieValue(const std::vector<platform::HTTPCookie>& cookies, const std::string& name) {
  for (const auto& c : cookies) {
    if (c.name == name) return c.value;
  }
  return std::nullopt;
}

std::vector<platform::HTTPCookie> storedOn(const std::string& domain) {
  std::vector<platform::HTTPCookie> out;
  for (const auto& c : platform::HTTPCookieStorage::sharedHTTPCookieStorage().cookies()) {
    if (c.domain == domain) out.push_back(c);
  }
  return out;
}

struct WebScreenFixture : ::testing::Test {
  ScreensTestEnvironment env;
  WebServiceSetting service{"http://api.kuv.test/", {"pay.kuv.test"}};
  std::shared_ptr<PayWebScreen> screen = std::make_shared<PayWebScreen>();

  void SetUp() override {
    // The three tokens come back as the cookies authtoken, meck and kuvkuv_authtoken, in this
    // order. Their values differ so that a mix-up would show.
    TokenManager::shareTokenManager().savingLoginToken("secret-login", "secret-meck", "secret-old");
    env.showRootStack(screen);
  }
  // The token manager is shared by the whole process, so tokens left in it would carry over into
  // the next test.
  void TearDown() override { TokenManager::shareTokenManager().deleteSavingToken(); }
  // The cast to a reference throws std::bad_cast if the screen has another kind of engine, so a
  // wrong setup fails right here.
  ui::RecordingWebEngine& engine() { return dynamic_cast<ui::RecordingWebEngine&>(screen->webView()->engine()); }
};

TEST_F(WebScreenFixture, ALoadGivesTheLoginCookiesOnlyToTheServicesHosts) {
  auto& store = platform::HTTPCookieStorage::sharedHTTPCookieStorage();
  store.setCookie({"sid", "theirs", "other.test", "/", 0});      // not ours: stays
  store.setCookie({"authtoken", "stale", "evil.test", "/", 0});  // a common name: goes

  screen->loadRequest("http://api.kuv.test/pay?type=1");
  ASSERT_EQ(engine().loads().size(), 1u);
  EXPECT_EQ(engine().loads()[0].url, "http://api.kuv.test/pay?type=1");
  EXPECT_EQ(cookieValue(engine().loads()[0].cookies, "authtoken"), "secret-login");
  EXPECT_EQ(storedOn("api.kuv.test").size(), WebLoginCookies::commonNames().size());
  EXPECT_TRUE(storedOn("evil.test").empty());
  EXPECT_EQ(storedOn("other.test").size(), 1u);

  // An outside site gets none, and the service's cookies leave the store.
  screen->loadRequest("http://evil.test/steal");
  EXPECT_TRUE(engine().loads()[1].cookies.empty());
  EXPECT_TRUE(storedOn("evil.test").empty());
  EXPECT_TRUE(storedOn("api.kuv.test").empty());
  EXPECT_EQ(storedOn("other.test").size(), 1u);

  // The trusted host and a subdomain of the service's are the service's.
  screen->loadRequest("https://pay.kuv.test:8443/recharge");
  EXPECT_EQ(cookieValue(storedOn("pay.kuv.test"), "kuvkuv_authtoken"), "secret-old");
  screen->loadRequest("http://m.api.kuv.test/");
  EXPECT_EQ(cookieValue(storedOn("m.api.kuv.test"), "meck"), "secret-meck");
  // Moving on to another host of the service also empties the previous one, so the login cookies
  // sit on one host at a time.
  EXPECT_TRUE(storedOn("pay.kuv.test").empty());
}

TEST_F(WebScreenFixture, TheServiceHostsAreTheConfiguredOnesAndTheirSubdomains) {
  NetConfiguration::setTrustedBaseUrlHosts({"127.0.0.1"});
  // Letter case is ignored, and a subdomain has to end at a dot: xapi.kuv.test merely ends in the
  // same letters. The service's name must stand at the end, which rules out
  // api.kuv.test.evil.test, and an IP address has no subdomains.
  const std::pair<const char*, bool> cases[] = {
      {"api.kuv.test", true}, {"API.Kuv.Test", true},   {"m.api.kuv.test", true},
      {"kuv.test", false},    {"xapi.kuv.test", false}, {"api.kuv.test.evil.test", false},
      {"127.0.0.1", true},    {"1.127.0.0.1", false},   {"", false},
  };
  for (const auto& [host, expected] : cases) EXPECT_EQ(WebLoginCookies::isServiceHost(host), expected) << host;
}

TEST_F(WebScreenFixture, TheDomainOfAnAddressIsItsHost) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"https://API.kuv.test:8443/a?b#c", "api.kuv.test"},
      {"http://api.kuv.test", "api.kuv.test"},
      {"http://api.kuv.test@evil.test/", std::nullopt},  // credentials: whose host is it?
      {"file:///tmp/page.html", std::nullopt},
      {"kuvkuv://kuvkuv::3::1:abc", std::nullopt},
      {"not an address", std::nullopt},
  };
  for (const auto& [address, host] : cases) EXPECT_EQ(BaseUIWebViewController::getDomainWith(address), host) << address;

  screen->loadRequest("http://api.kuv.test@evil.test/");
  EXPECT_TRUE(engine().loads()[0].cookies.empty());
}

TEST_F(WebScreenFixture, NoCookieValueIsLogged) {
  std::vector<std::string> lines;
  // The sink writes into a local vector by reference, so it is reset below before that vector goes
  // out of scope.
  platform::Log::setSink([&](platform::Log::Level, std::string_view line) { lines.emplace_back(line); });
  screen->loadRequest("http://api.kuv.test/pay");
  platform::Log::setSink({});
  // Without a logged line the loop below would pass and check nothing. The three tokens from SetUp
  // contain "secret", so one search covers them.
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(WebScreenFixture, ALogoutDeletesTheTokensAndRebuildsTheCookiesWithoutReloading) {
  screen->loadRequest("http://api.kuv.test/board");
  env.loop.runUntilIdle();
  // Taken after the first load has settled, as the baseline: logout and login may change the
  // cookies but not this count.
  const std::size_t loads = engine().loads().size();

  platform::NotificationCenter::defaultCenter().post(std::string(NSUserLogOutNoticication));
  EXPECT_EQ(TokenManager::shareTokenManager().getLoginToken(), "");
  EXPECT_EQ(cookieValue(storedOn("api.kuv.test"), "authtoken"), "");
  EXPECT_EQ(engine().loads().size(), loads);
  EXPECT_EQ(engine().reloadCount(), 0);

  TokenManager::shareTokenManager().savingLoginToken("secret-new", "", "");
  platform::NotificationCenter::defaultCenter().post(std::string(UserLoginSuccessNotification));
  EXPECT_EQ(cookieValue(storedOn("api.kuv.test"), "authtoken"), "secret-new");
  EXPECT_EQ(engine().loads().size(), loads);
}

TEST_F(WebScreenFixture, AFollowedLinkChangesTheAddressButTheRefreshReloadsTheFirst) {
  screen->loadRequest("http://api.kuv.test/first");
  env.loop.runUntilIdle();
  ASSERT_TRUE(engine().navigate("http://api.kuv.test/second"));
  EXPECT_EQ(screen->urlString(), "http://api.kuv.test/second");
  // urlString follows the navigation while urlStr keeps the address given to loadRequest, and the
  // refresh below goes by the latter.
  EXPECT_EQ(screen->urlStr(), "http://api.kuv.test/first");

  // Keeps the reload pending, because an engine that finishes by itself could hide the indicator
  // before the test has looked at it.
  engine().setCompletesLoads(false);
  screen->refreshPage();  // with network
  ASSERT_TRUE(screen->HUD());
  EXPECT_EQ(screen->HUD()->superview(), screen->webView());
  EXPECT_EQ(engine().loads().back().url, "http://api.kuv.test/first");
  env.loop.runUntilIdle();
  engine().finishLoad();
  env.loop.runUntilIdle();
  EXPECT_FALSE(screen->HUD());  // hidden when the page has loaded
}

TEST_F(WebScreenFixture, AFailedLoadHidesTheWaitingIndicator) {
  engine().setCompletesLoads(false);
  screen->loadRequest("http://api.kuv.test/slow");
  screen->showWaitingHUD();
  env.loop.runUntilIdle();
  engine().failLoad({"NSURLErrorDomain", -1001, "timed out"});
  env.loop.runUntilIdle();
  EXPECT_FALSE(screen->HUD());
}

TEST_F(WebScreenFixture, ALocalPageLoadsFromItsFilePathWithoutLoginCookies) {
  screen->loadRequest("/data/chat board/index.html", true);
  ASSERT_EQ(engine().loads().size(), 1u);
  // The path is percent-encoded for the engine, so its space becomes %20, while urlString gives
  // back the path as it was passed in.
  EXPECT_EQ(engine().loads()[0].url, "file:///data/chat%20board/index.html");
  EXPECT_EQ(screen->urlString(), "/data/chat board/index.html");
  EXPECT_TRUE(platform::HTTPCookieStorage::sharedHTTPCookieStorage().cookies().empty());
}

TEST_F(WebScreenFixture, OfflineThePageComesOnceAndTheRefreshExplainsUntilTheNetworkIsBack) {
  platform::FakeReachability reachability{platform::NetworkStatus::NotReachable};
  screen->loadRequest("http://api.kuv.test/first");
  screen->checkNetState();
  screen->checkNetState();
  int pages = 0;
  for (const auto& v : screen->view()->subviews()) pages += v->tag() == NoNetworkPage::kTag;
  EXPECT_EQ(pages, 1);
  const auto page = screen->view()->viewWithTag(NoNetworkPage::kTag);
  EXPECT_EQ(page->center(), screen->webView()->center());
  EXPECT_FALSE(screen->webView()->isUserInteractionEnabled());

  const std::size_t loads = engine().loads().size();
  screen->refreshPage();
  ASSERT_TRUE(screen->textAlertView());
  EXPECT_EQ(screen->view()->viewWithTag(NoNetworkPage::kTag), page);
  // While offline, a refresh answers with a text bubble, leaves the same page object in place and
  // starts no load.
  EXPECT_EQ(engine().loads().size(), loads);

  // Covered and shown again: hidden meanwhile, then on top again.
  screen->viewWillAppear(false);
  EXPECT_TRUE(page->isHidden());
  // A new view on top gives the check below its meaning: viewDidAppear has to bring the page to
  // the front again, not merely unhide it.
  screen->view()->addSubview(std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10}));
  screen->viewDidAppear(false);
  EXPECT_FALSE(page->isHidden());
  EXPECT_EQ(screen->view()->subviews().back(), page);

  reachability.setStatus(platform::NetworkStatus::ReachableViaWiFi);
  screen->refreshPage();
  EXPECT_FALSE(screen->view()->viewWithTag(NoNetworkPage::kTag));
  EXPECT_TRUE(screen->webView()->isUserInteractionEnabled());
  EXPECT_EQ(engine().loads().back().url, "http://api.kuv.test/first");
}

TEST_F(WebScreenFixture, AWebScreenGoingAwayStopsItsPage) {
  // This screen is not put on a stack, so the reset below can end it in the middle of the test.
  // The web view is held separately to keep the engine reference valid after that.
  auto alone = std::make_shared<PayWebScreen>();
  alone->loadRequest("http://api.kuv.test/other");
  auto& aloneEngine = dynamic_cast<ui::RecordingWebEngine&>(alone->webView()->engine());
  const auto webView = alone->webView();
  const int stops = aloneEngine.stopCount();
  alone.reset();
  EXPECT_EQ(aloneEngine.stopCount(), stops + 1);
  EXPECT_FALSE(webView->delegate());
  platform::NotificationCenter::defaultCenter().post(std::string(UserLoginSuccessNotification));  // nobody left
}

}  // namespace
