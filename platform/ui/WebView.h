#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/View.h"
#include "platform/ui/WebEngine.h"

namespace platform::ui {

class WebView;

// The web view's delegate, held weakly; every method is optional. Calls come on the main thread
// from the run loop (see WebEngineClient).
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Asked before every navigation with the raw URL text; false refuses it (the page stays).
  virtual bool shouldStartLoadWithRequest(WebView& /*webView*/, const URLRequest& /*request*/,
                                          WebViewNavigationType /*type*/) {
    return true;
  }
  virtual void webViewDidStartLoad(WebView& /*webView*/) {}
  virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
  virtual void didFailLoadWithError(WebView& /*webView*/, const WebError& /*error*/) {}
};

// A page in a view. The page is drawn by its engine: the recording engine draws nothing (the
// view's background shows); the desktop window places the WebKitGTK widget at the view's frame.
// The page sees the shared cookie store's cookies for its URL (HTTPCookieStorage), handed to the
// engine with every load. Main thread only.
class WebView : public View {
 public:
  // How long a synchronous script may take before it answers "" (and evaluateScript answers
  // "time-out").
  static constexpr double kScriptTimeoutSeconds = 10.0;

  // With the engine the installed factory makes (WebEngine.h).
  WebView();
  explicit WebView(const Rect& frame);
  explicit WebView(std::shared_ptr<WebEngine> engine, const Rect& frame = {});
  ~WebView() override;
  std::string className() const override { return "UIWebView"; }

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

  // A web URL or a file URL (with a query string if wanted), as text.
  void loadRequest(const URLRequest& request);
  void loadHTMLString(std::string_view html, std::string_view baseURL);
  void reload();
  void stopLoading();
  bool isLoading() const;
  bool canGoBack() const;
  void goBack();

  // The page's answer as text; "" when the script failed or did not answer in time.
  std::string stringByEvaluatingJavaScriptFromString(std::string_view script);
  ScriptResult evaluateScript(std::string_view script, Duration timeout = seconds(kScriptTimeoutSeconds));
  // Calls `body` with `args` passed as values (no script text is built from them).
  ScriptResult callScriptFunction(std::string_view body, const ScriptArguments& args,
                                  Duration timeout = seconds(kScriptTimeoutSeconds));

  unsigned dataDetectorTypes() const { return dataDetectorTypes_; }
  void setDataDetectorTypes(unsigned types);

  WebEngine& engine() const { return *engine_; }

 private:
  class Client;

  std::shared_ptr<WebEngine> engine_;
  std::unique_ptr<Client> client_;
  std::weak_ptr<WebViewDelegate> delegate_;
  unsigned dataDetectorTypes_ = DataDetectorTypePhoneNumber;
};

}  // namespace platform::ui
