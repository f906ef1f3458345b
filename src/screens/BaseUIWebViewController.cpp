/*
 * Loads web pages with the login cookies prepared beforehand and swaps in a no-network page when
 * the connection is gone. A load sets urlString_, rebuilds the cookies for that address and only
 * then hands the address to the web view; navigations started by the page flow back through the
 * delegate and update urlString_ too. Login and logout notifications, observed from the first load
 * on, run the same cookie rebuild for whatever urlString_ holds at that moment. The refresh button
 * of the no-network page leads back into loadRequest with urlStr_, and the delegate's finish or
 * failure call ends the waiting indicator shown for it.
 */
#include "screens/BaseUIWebViewController.h"

#include "dataservice/NetConfiguration.h"
#include "dataservice/TokenManager.h"
#include "dataservice/UserManager.h"
#include "foundation/PercentEncoding.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "screens/NoNetworkPage.h"
#include "screens/WebLoginCookies.h"

namespace ui = platform::ui;

namespace {

// "file://" and the path, each segment percent-encoded.
std::string fileAddress(const std::string& path) {
  std::string out = "file://";
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    out += percentEncodeComponent(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

}  // namespace

BaseUIWebViewController::BaseUIWebViewController(std::string nibName)
    : BaseUIViewController(std::move(nibName)), webView_(std::make_shared<QVUIWebView>()) {
  // The delegate is not set here: shared_from_this() works only once a shared_ptr owns the screen,
  // which is after construction.
  webView_->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin |
                                ui::AutoresizingFlexibleHeight);
}

BaseUIWebViewController::~BaseUIWebViewController() {
  // The delegate goes first, so that nothing stopLoading sets off can call into a screen that is
  // being destroyed.
  webView_->setDelegate({});
  webView_->stopLoading();
}

// Calling this again just sets the same delegate. It runs from both viewDidLoad and loadRequest
// because a load may be asked for before the view exists.
void BaseUIWebViewController::attach() {
  webView_->setDelegate(std::static_pointer_cast<BaseUIWebViewController>(shared_from_this()));
}

void BaseUIWebViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  attach();
}

// ---- Loading -------------------------------------------------------------------------------------

void BaseUIWebViewController::loadRequest(const std::string& address) {
  // Only this overload changes the reload address; a direct call of the two-argument form leaves
  // refreshPage on the earlier one. refreshPage passes urlStr_ itself, which makes this a harmless
  // self-assignment.
  urlStr_ = address;
  loadRequest(address, false);
}

void BaseUIWebViewController::loadRequest(const std::string& address, bool isLocalURL) {
  attach();
  // The flag keeps repeated loads from registering again. The handlers are bound weakly, so the
  // observations do not keep the screen alive.
  if (!observing_) {
    observing_ = true;
    const auto self = std::static_pointer_cast<BaseUIWebViewController>(shared_from_this());
    auto& center = platform::NotificationCenter::defaultCenter();
    loginObservation_ = center.observe(
        UserLoginSuccessNotification, nullptr,
        platform::bindWeak(
            self, [](BaseUIWebViewController& s, const platform::Notification&) { s.loginSuccessNotification(); }));
    logoutObservation_ = center.observe(
        NSUserLogOutNoticication, nullptr,
        platform::bindWeak(
            self, [](BaseUIWebViewController& s, const platform::Notification&) { s.logoutSuccessNotification(); }));
  }
  // The order matters: the cookie rebuild reads urlString_, and the cookies must be in place
  // before the request leaves. For a local file urlString_ holds the plain path, which has no
  // host.
  urlString_ = address;
  addLoginInfoToCookie();
  webView_->loadRequest({isLocalURL ? fileAddress(address) : address});
}

// ---- Cookies -------------------------------------------------------------------------------------

void BaseUIWebViewController::addLoginInfoToCookie() {
  platform::Log::debug("web cookies: rebuilding for %s", className().c_str());
  configRequestCookiesWith(urlString_);
  NetConfiguration::sharedNetConfig().logCookies();  // names and domains, never values
  platform::Log::debug("web cookies: rebuilt for %s", className().c_str());
}

void BaseUIWebViewController::configRequestCookiesWith(const std::string& address) {
  // An address that is not http or https passes an empty optional on to the rebuild instead of
  // skipping it.
  WebLoginCookies::rebuildFor(getDomainWith(address));
}

std::optional<std::string> BaseUIWebViewController::getDomainWith(const std::string& address) {
  return NetConfiguration::hostOfBaseUrl(address);
}

void BaseUIWebViewController::loginSuccessNotification() { addLoginInfoToCookie(); }

void BaseUIWebViewController::logoutSuccessNotification() {
  // The tokens are deleted before the rebuild, so the rebuild already runs in the logged-out
  // state.
  TokenManager::shareTokenManager().deleteSavingToken();
  addLoginInfoToCookie();
}

// ---- The no-network page ---------------------------------------------------------------------------

std::shared_ptr<ui::View> BaseUIWebViewController::refreshPageView() const {
  // Asking for the view only if it is loaded keeps this lookup from loading it as a side effect;
  // before that the answer is null.
  const auto loaded = viewIfLoaded();
  return loaded ? loaded->viewWithTag(NoNetworkPage::kTag) : nullptr;
}

void BaseUIWebViewController::checkNetState() {
  if (checkNetIsEnable()) {
    removeRefreshPage();
  } else {
    addRefreshPage();
  }
}

void BaseUIWebViewController::addRefreshPage() {
  // The page sits inside the screen's own view, so a strong capture in its button's callback would
  // make a cycle and keep the screen alive.
  const std::weak_ptr<BaseUIWebViewController> weakSelf =
      std::static_pointer_cast<BaseUIWebViewController>(shared_from_this());
  NoNetworkPage::addRefreshPage(*view(), webView_, [weakSelf] {
    if (const auto self = weakSelf.lock()) self->refreshPage();
  });
}

void BaseUIWebViewController::removeRefreshPage() { NoNetworkPage::removeRefreshPage(*view(), webView_); }

void BaseUIWebViewController::refreshPage() {
  if (checkNetIsEnable()) {
    // The indicator is put up before the load starts, since the delegate calls that hide it belong
    // to that load.
    showWaitingHUDInView(webView_);
    removeRefreshPage();
    loadRequest(urlStr_);
  } else {
    // Still offline: the page is asked for again, so it is in place whatever state it was in when
    // the button was pressed.
    addRefreshPage();
    showAutoDismissTextAlert(std::string(NoNetworkPage::kFailureText));
  }
}

void BaseUIWebViewController::refresh() { webView_->reload(); }
void BaseUIWebViewController::goBack() { webView_->goBack(); }

// ---- Appearance --------------------------------------------------------------------------------------

void BaseUIWebViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  // Hidden while the screen comes in; viewDidAppear shows it again once it can be centred on the
  // web view's final position.
  if (const auto page = refreshPageView()) page->setHidden(true);
}

void BaseUIWebViewController::viewDidAppear(bool animated) {
  BaseUIViewController::viewDidAppear(animated);
  const auto page = refreshPageView();
  if (!page) return;
  page->setHidden(false);
  page->setCenter(webView_->center());
  view()->bringSubviewToFront(page.get());
}

// ---- The web view's delegate ---------------------------------------------------------------------------

bool BaseUIWebViewController::shouldStartLoadWithRequest(ui::WebView& /*webView*/, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType /*type*/) {
  // A login or logout after the user has followed links thus rebuilds the cookies for the page now
  // open. urlStr_ stays as it is, so a refresh returns to the address first asked for.
  urlString_ = request.url;
  return true;
}

void BaseUIWebViewController::webViewDidFinishLoad(ui::WebView& /*webView*/) { hideWaitingHUD(); }

void BaseUIWebViewController::didFailLoadWithError(ui::WebView& /*webView*/, const ui::WebError& /*error*/) {
  hideWaitingHUD();
}
