#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ObserverToken.h"
#include "platform/ui/WebView.h"
#include "screens/BaseUIViewController.h"
#include "screens/QVUIWebView.h"

// The base of every screen that shows a web page. It owns a QVUIWebView (made with the screen;
// subclasses place it in their layout) and is its delegate, and adds to the base screen:
// - before every load, and on every login or logout, the login cookies are rebuilt for the
//   host of the page (WebLoginCookies: only a host of the service gets them); a logout also
//   deletes the saved tokens. The page is not reloaded: the cookies apply from its next load;
// - the no-network page (NoNetworkPage, tag 10001, centred on the web view) whose "点击刷新"
//   reloads the first address given to loadRequest once the network is back;
// - the waiting indicator is hidden when a page has finished or failed loading.
//
// urlStr() is the reload address (the last one given to loadRequest(address)); urlString() the
// page loaded or being loaded last (also every navigation the page starts).
//
// Main thread only; the notifications arrive there.
class BaseUIWebViewController : public BaseUIViewController, public platform::ui::WebViewDelegate {
 public:
  explicit BaseUIWebViewController(std::string nibName = {});
  ~BaseUIWebViewController() override;

  std::shared_ptr<QVUIWebView> webView() const { return webView_; }
  const std::string& urlStr() const { return urlStr_; }
  const std::string& urlString() const { return urlString_; }
  void setUrlString(std::string urlString) { urlString_ = std::move(urlString); }

  // Keeps `address` as the reload address and loads it as a web address.
  void loadRequest(const std::string& address);
  // `isLocalURL`: `address` is a file path, loaded as a file address.
  void loadRequest(const std::string& address, bool isLocalURL);
  // Rebuilds the login cookies for the host of urlString(). Subclasses may add to it.
  virtual void addLoginInfoToCookie();
  void configRequestCookiesWith(const std::string& address);
  // The host of an http or https address, in lower case; none for anything else.
  static std::optional<std::string> getDomainWith(const std::string& address);

  void loginSuccessNotification();
  void logoutSuccessNotification();

  // With network the no-network page goes, without it the page comes.
  void checkNetState();
  void addRefreshPage();
  void removeRefreshPage();
  // The no-network page's button: with network, the waiting indicator over the web view and a
  // load of the reload address; without, the page stays and the bubble tells why.
  void refreshPage();
  void refresh();
  void goBack();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // ---- WebViewDelegate ---------------------------------------------------------------------------
  bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                  platform::ui::WebViewNavigationType type) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void didFailLoadWithError(platform::ui::WebView& webView, const platform::ui::WebError& error) override;

 private:
  // The delegate link and the observations need the screen shared: made on first use.
  void attach();
  std::shared_ptr<platform::ui::View> refreshPageView() const;

  std::shared_ptr<QVUIWebView> webView_;
  std::string urlStr_;
  std::string urlString_;
  platform::ObserverToken loginObservation_;
  platform::ObserverToken logoutObservation_;
  bool observing_ = false;
};
