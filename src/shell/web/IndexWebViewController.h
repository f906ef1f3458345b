#pragma once

#include <memory>
#include <string>

#include "platform/Notification.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Control.h"
#include "screens/BaseUIWebViewController.h"

// A server page inside the home index: a web tab (layout 3) or a web category. It carries the
// login cookies of the web screens (only to the service's own hosts), shows the waiting indicator
// while a page loads and a retry button (tag 4000) when a load fails with the network up, and
// answers two in-app links of its page: enter a room (action 1, key "1"; the request still goes
// on) and the login hub (action 8, target "2"). The home index's banner hands it a script (run,
// the address ignored) or an address (loaded when it is http, https or ftp).
//
// Main thread only; the notifications arrive there.
class IndexWebViewController : public BaseUIWebViewController {
 public:
  static constexpr char kLayoutName[] = "IndexWebViewController";
  static constexpr int64_t kRetryButtonTag = 4000;

  // The page of `url`, loaded when the view loads.
  static std::shared_ptr<IndexWebViewController> make(std::string url);
  std::string className() const override { return "IndexWebViewController"; }

  // Loads `url` and remembers it for the retry button.
  void loadPage(const std::string& url);
  void receiveLoadUrlNotication(const platform::Notification& notification);
  void onClickedRetryButton(platform::ui::Control& sender);
  [[nodiscard]] const std::string& failedRequestUrlString() const { return failedRequestUrlString_; }

  // Rebuilds the cookies; on a login or a logout the page also loads again with them.
  void addLoginInfoToCookie() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                  platform::ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void didFailLoadWithError(platform::ui::WebView& webView, const platform::ui::WebError& error) override;

 private:
  explicit IndexWebViewController(std::string url);
  void observe();

  std::string url_;
  std::string failedRequestUrlString_;
  bool inLoad_ = false;
  platform::ObserverToken failObservation_;
  platform::ObserverToken loadObservation_;
};
