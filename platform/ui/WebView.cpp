/*
 * Forwards a web view's page operations to a WebEngine and carries the engine's reports back to a
 * weakly held delegate. The engine comes from the caller or from a process-wide factory, with a
 * recording engine as the fallback. A nested client object links the two directions: the
 * constructor registers it with the engine, and the destructor detaches it before the view goes
 * away. Both load methods attach the shared store's cookies for the URL.
 */
#include "platform/ui/WebView.h"

#include "platform/ui/RecordingWebEngine.h"

namespace platform::ui {

namespace {

// Created on first use, so a factory can be installed even during static initialisation. It starts
// empty.
WebEngineFactory& installedFactory() {
  static WebEngineFactory factory;
  return factory;
}

}  // namespace

void setWebEngineFactory(WebEngineFactory factory) { installedFactory() = std::move(factory); }

std::shared_ptr<WebEngine> makeWebEngine() {
  if (auto& factory = installedFactory()) {
    // A factory may answer null; the recording engine then steps in, so the result is never null.
    if (auto engine = factory()) return engine;
  }
  return std::make_shared<RecordingWebEngine>();
}

// Hands the engine's reports to the delegate, keeping the view alive through the call (the
// delegate may drop the last handle of the view).
class WebView::Client : public WebEngineClient {
 public:
  explicit Client(WebView& view) : view_(view) {}

  bool engineShouldNavigate(const URLRequest& request, WebViewNavigationType type) override {
    auto keep = view_.weak_from_this().lock();
    auto delegate = view_.delegate();
    // With no delegate, or one already destroyed, the navigation is allowed.
    return !delegate || delegate->shouldStartLoadWithRequest(view_, request, type);
  }
  void engineDidStartLoad() override {
    auto keep = view_.weak_from_this().lock();
    if (auto delegate = view_.delegate()) delegate->webViewDidStartLoad(view_);
  }
  void engineDidFinishLoad() override {
    auto keep = view_.weak_from_this().lock();
    if (auto delegate = view_.delegate()) delegate->webViewDidFinishLoad(view_);
  }
  void engineDidFailLoad(const WebError& error) override {
    auto keep = view_.weak_from_this().lock();
    if (auto delegate = view_.delegate()) delegate->didFailLoadWithError(view_, error);
  }

 private:
  WebView& view_;
};

WebView::WebView() : WebView(makeWebEngine(), Rect{}) {}

WebView::WebView(const Rect& frame) : WebView(makeWebEngine(), frame) {}

// A null engine is replaced, so engine_ can be used unchecked everywhere else. Client only stores
// the reference while the view is still being built.
WebView::WebView(std::shared_ptr<WebEngine> engine, const Rect& frame)
    : View(frame), engine_(engine ? std::move(engine) : makeWebEngine()), client_(std::make_unique<Client>(*this)) {
  engine_->setClient(client_.get());
  engine_->setDataDetectorTypes(dataDetectorTypes_);
}

WebView::~WebView() {
  // The engine is shared and may outlive the view. Detaching first keeps anything stopLoading()
  // reports from reaching a half-destroyed view.
  engine_->setClient(nullptr);
  engine_->stopLoading();
}

void WebView::loadRequest(const URLRequest& request) {
  WebLoad load;
  load.kind = WebLoad::Kind::URL;
  load.url = request.url;
  load.cookies = HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(request.url);
  engine_->load(load);
}

void WebView::loadHTMLString(std::string_view html, std::string_view baseURL) {
  WebLoad load;
  load.kind = WebLoad::Kind::HTMLString;
  load.url = std::string(baseURL);
  load.html = std::string(html);
  load.cookies = HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(baseURL);
  engine_->load(load);
}

void WebView::reload() { engine_->reload(); }

void WebView::stopLoading() { engine_->stopLoading(); }

bool WebView::isLoading() const { return engine_->isLoading(); }

bool WebView::canGoBack() const { return engine_->canGoBack(); }

void WebView::goBack() { engine_->goBack(); }

std::string WebView::stringByEvaluatingJavaScriptFromString(std::string_view script) {
  ScriptResult result = evaluateScript(script);
  // A script that really answers "" looks the same as a failed one here; evaluateScript() tells
  // them apart.
  return result.ok ? std::move(result.text) : std::string();
}

ScriptResult WebView::evaluateScript(std::string_view script, Duration timeout) {
  return engine_->evaluate(script, timeout);
}

ScriptResult WebView::callScriptFunction(std::string_view body, const ScriptArguments& args, Duration timeout) {
  return engine_->callFunction(body, args, timeout);
}

void WebView::setDataDetectorTypes(unsigned types) {
  dataDetectorTypes_ = types;
  engine_->setDataDetectorTypes(types);
}

}  // namespace platform::ui
