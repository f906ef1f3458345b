#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Clock.h"
#include "platform/HTTPCookieStorage.h"

namespace platform::ui {

// A request as the page or the caller wrote it: `url` is the raw text, not re-parsed, so links
// that a URL parser would refuse ("kuvkuv://kuvkuv::3::1:abc") arrive intact.
struct URLRequest {
  std::string url;
};

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// What the page should turn into links by itself (bit values of the phone's kit).
enum DataDetectorTypes : unsigned {
  DataDetectorTypeNone = 0,
  DataDetectorTypePhoneNumber = 1u << 0,
  DataDetectorTypeLink = 1u << 1,
  DataDetectorTypeAddress = 1u << 2,
  DataDetectorTypeCalendarEvent = 1u << 3,
  DataDetectorTypeAll = ~0u,
};

struct WebError {
  std::string domain;
  int code = 0;
  std::string description;
};

// One value handed to a script function as a value (never pasted into the script's text): text
// (UTF-8; WebKit cannot pass a NUL character or bytes that are not UTF-8 inside a value, so
// those arrive as U+FFFD) or a number. WebKit refuses booleans as values: pass 0 or 1.
using ScriptValue = std::variant<std::string, int64_t, double>;

// Named arguments: inside the function body each is a local variable of that name.
struct ScriptArgument {
  std::string name;
  ScriptValue value;
};
using ScriptArguments = std::vector<ScriptArgument>;

// The answer of a script: `ok` with the result as text (a string as it is, undefined and null
// as "", anything else as JavaScript's String(value)), or not `ok` with the reason (an
// exception's message, "time-out", "no page").
struct ScriptResult {
  bool ok = false;
  std::string text;
  std::string error;
};

// One load handed to an engine.
struct WebLoad {
  enum class Kind { URL, HTMLString };
  Kind kind = Kind::URL;
  std::string url;                  // the URL to load, or the base URL of the HTML text
  std::string html;                 // the HTML text (Kind::HTMLString)
  std::vector<HTTPCookie> cookies;  // the shared store's cookies for `url`, set before the load
};

// What an engine reports to its web view. Every call comes on the main thread from the main
// run loop's own turn (never from inside a call the client made into the engine, and never
// from inside a synchronous script evaluation).
class WebEngineClient {
 public:
  virtual ~WebEngineClient() = default;
  // Asked before every navigation: loads the caller started, links, scripts, frames, requests
  // for a new window. False refuses it.
  virtual bool engineShouldNavigate(const URLRequest& request, WebViewNavigationType type) = 0;
  virtual void engineDidStartLoad() = 0;
  virtual void engineDidFinishLoad() = 0;
  virtual void engineDidFailLoad(const WebError& error) = 0;
};

// A page engine behind the kit's web view: the recording engine (RecordingWebEngine.h) in tests
// and headless, WebKitGTK in the desktop build (platform/ui/desktop). Main thread only.
class WebEngine {
 public:
  virtual ~WebEngine() = default;

  // The client is held as a plain pointer: the web view sets it when it takes the engine and
  // clears it (nullptr) before it goes.
  virtual void setClient(WebEngineClient* client) = 0;

  virtual void load(const WebLoad& load) = 0;
  virtual void reload() = 0;
  virtual void stopLoading() = 0;
  [[nodiscard]] virtual bool isLoading() const = 0;
  [[nodiscard]] virtual bool canGoBack() const = 0;
  virtual void goBack() = 0;

  // Runs `script` in the page and waits for its answer, at most `timeout`. While it waits the
  // engine's own work goes on; the client's queued work (run loop tasks, timers, touches) does
  // not run.
  virtual ScriptResult evaluate(std::string_view script, Duration timeout) = 0;
  // Runs `body` as the body of a function whose named arguments are `args`, passed as values;
  // `return x;` answers x. Waits like evaluate().
  virtual ScriptResult callFunction(std::string_view body, const ScriptArguments& args, Duration timeout) = 0;

  virtual void setDataDetectorTypes(unsigned types) = 0;
};

// Which engine a new web view gets. The default makes recording engines; the desktop build
// installs WebKitGTK. Main thread.
using WebEngineFactory = std::function<std::shared_ptr<WebEngine>()>;
void setWebEngineFactory(WebEngineFactory factory);
std::shared_ptr<WebEngine> makeWebEngine();

}  // namespace platform::ui
