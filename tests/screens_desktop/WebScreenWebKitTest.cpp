/*
 * Loads pages in a real WebKitGTK engine through the app's web screen and checks which cookies
 * reach which host, and how the screen goes offline and back. The fixture puts the address
 * setting, the login values, the default reply and the engine factory in place before it creates
 * the screen and shows it in a window. A test then starts a load and turns the real-clock loop
 * until the counting screen has seen enough endings. After that it reads the requests the loopback
 * service recorded. The factory and the token store are shared by the whole process, so each test
 * clears them again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "dataservice/TokenManager.h"
#include "peers/HttpServicePeer.h"
#include "platform/FakeReachability.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WebEngine.h"
#include "platform/ui/Window.h"
#include "platform/ui/desktop/Desktop.h"
#include "platform/ui/desktop/GlibLoop.h"
#include "platform/ui/desktop/WebKitWebEngine.h"
#include "screens/NoNetworkPage.h"
#include "screens/ScreenHooks.h"
#include "support/screens/WebScreenTestSupport.h"

namespace ui = platform::ui;

namespace {

// Generous upper bound for a loaded machine; never the thing a test asserts.
constexpr auto kPageWait = std::chrono::seconds(60);

// Counts the finished loads of the page, on top of what the web screen does with them.
class CountingWebScreen : public PayWebScreen {
 public:
  // The base handler runs first, so a waiter that sees the count rise knows the screen's own work
  // for that load has returned.
  void webViewDidFinishLoad(ui::WebView& webView) override {
    PayWebScreen::webViewDidFinishLoad(webView);
    ++finished;
  }
  // Failures have their own counter, so a failed load ends the wait at once and the test can still
  // tell it from a finished one.
  void didFailLoadWithError(ui::WebView& webView, const ui::WebError& error) override {
    PayWebScreen::didFailLoadWithError(webView, error);
    ++failed;
  }
  int finished = 0;
  int failed = 0;
};

// WebKitGTK on the test's display (the suite runs under xvfb-run) with the real clock, a loopback
// service on 127.0.0.1 and a web screen shown in a window.
struct WebScreenWebKit : ::testing::Test {
  // Members are built in this order and destroyed in reverse: the loop and the desktop exist
  // before the GLib loop and the service, and outlive them.
  platform::TestMainLoop loop{platform::ClockMode::Real};
  bool hasDisplay = ui::desktop::startDesktop();
  ui::desktop::GlibLoop glib;
  peers::HttpServicePeer service;
  std::unique_ptr<WebServiceSetting> setting;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<CountingWebScreen> screen;

  void SetUp() override {
    // The desktop starts while the fixture is constructed, where a fatal assertion cannot be used,
    // so its result is checked here. A failure skips the test body but still runs TearDown, which
    // copes with a null screen and window.
    ASSERT_TRUE(hasDisplay) << "needs a display: run under xvfb-run";
    ui::Application::shared().reset();
    ScreenHooks::reset();
    setting = std::make_unique<WebServiceSetting>(service.baseUrl() + "/");
    // Three different values, so a header shows which one was sent; all contain "secret", so one
    // search covers them.
    TokenManager::shareTokenManager().savingLoginToken("secret-login", "secret-meck", "secret-old");
    peers::HttpServicePeer::Reply page;
    page.contentType = "text/html; charset=utf-8";
    page.body = "<html><body>page</body></html>";
    service.setDefaultReply(page);
    // Set before the screen exists, so it gets a WebKit engine whenever it makes its web view.
    ui::setWebEngineFactory([] { return ui::desktop::WebKitWebEngine::make(); });
    screen = std::make_shared<CountingWebScreen>();
    window = std::make_shared<ui::Window>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    screen.reset();
    window.reset();
    ui::setWebEngineFactory({});
    TokenManager::shareTokenManager().deleteSavingToken();
    ui::Application::shared().reset();
  }

  bool waitForLoads(int count) {
    // The count is a total since SetUp, not per call: the second load of a test waits for 2.
    // Finished and failed loads both count, so callers check `finished` afterwards.
    return loop.runUntil([&] { return screen->finished + screen->failed >= count; }, kPageWait);
  }
  // The Cookie header of the last request for `path`; "" when it had none.
  std::string cookieHeaderOf(const std::string& path) const {
    std::string header;
    for (const auto& seen : service.requests()) {
      if (seen.path != path) continue;
      const auto it = seen.headers.find("cookie");
      // Each match overwrites the one before, so a later request without cookies resets the
      // result. A path never requested also gives "", which is why the outside-host test first
      // asserts that its load finished.
      header = it == seen.headers.end() ? "" : it->second;
    }
    return header;
  }
  std::string localhostUrl(const std::string& path) const {
    // Same port as the service's base URL, so only the host name differs.
    return "http://localhost:" + std::to_string(service.port()) + path;
  }
};

TEST_F(WebScreenWebKit, TheServicesPageGetsTheLoginCookiesAndAnOutsideHostNone) {
  screen->loadRequest(service.baseUrl() + "/pay");
  ASSERT_TRUE(waitForLoads(1));
  ASSERT_EQ(screen->finished, 1);
  const std::string ours = cookieHeaderOf("/pay");
  // The second cookie's name also ends in "authtoken", but its value is secret-old, so it cannot
  // satisfy this search.
  EXPECT_NE(ours.find("authtoken=secret-login"), std::string::npos) << ours;
  EXPECT_NE(ours.find("kuvkuv_authtoken=secret-old"), std::string::npos) << ours;

  // Another host (the same loopback service under another name) is not the service's.
  screen->loadRequest(localhostUrl("/outside"));
  ASSERT_TRUE(waitForLoads(2));
  ASSERT_EQ(screen->finished, 2) << "localhost did not answer";
  const std::string theirs = cookieHeaderOf("/outside");
  EXPECT_EQ(theirs.find("secret"), std::string::npos) << theirs;
  EXPECT_EQ(theirs.find("authtoken"), std::string::npos) << theirs;
}

TEST_F(WebScreenWebKit, OfflineTheNoNetworkPageCoversTheWebViewAndItsButtonReloadsOnceOnline) {
  platform::FakeReachability reachability{platform::NetworkStatus::NotReachable};
  screen->loadRequest(service.baseUrl() + "/board");
  ASSERT_TRUE(waitForLoads(1));
  screen->checkNetState();
  // The repeated call must not stack a second page: a leftover copy could still be found by its
  // tag after the refresh below.
  screen->checkNetState();
  const auto page = screen->view()->viewWithTag(NoNetworkPage::kTag);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->center(), screen->webView()->center());
  // The last subview is drawn on top, so the page covers the web view.
  EXPECT_EQ(screen->view()->subviews().back(), page);
  EXPECT_FALSE(screen->webView()->isUserInteractionEnabled());

  reachability.setStatus(platform::NetworkStatus::ReachableViaWiFi);
  // Taken after the first load, so the check below measures the reload alone.
  const std::size_t before = service.requestCount("/board");
  screen->refreshPage();
  EXPECT_FALSE(screen->view()->viewWithTag(NoNetworkPage::kTag));
  EXPECT_TRUE(screen->webView()->isUserInteractionEnabled());
  // Checked before the loop turns again, because the load that hides the HUD finishes inside the
  // wait.
  ASSERT_TRUE(screen->HUD());
  ASSERT_TRUE(waitForLoads(2));
  EXPECT_EQ(screen->finished, 2);
  EXPECT_EQ(service.requestCount("/board"), before + 1);
  EXPECT_FALSE(screen->HUD());  // hidden once the page has loaded
}

}  // namespace
