#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/WebEngine.h"

struct _GtkWidget;  // NOLINT(bugprone-reserved-identifier): GTK's own name

namespace platform::ui::desktop {

// The web engine of the desktop build: one WebKitGTK 4.1 view.
//
// - Navigations: every navigation and new-window request (page links, scripts, frames, loads the
//   client starts) stops at WebKit's policy signal; the decision is held and the client is asked
//   on a later turn of the run loop, with the request's URL as WebKit hands it over. A new-window
//   request the client allows loads in this view (there are no other windows).
// - Reports (start, finish, fail) reach the client on turns of the run loop, never inside a GLib
//   dispatch; a refusal by the client is not reported as a failure.
// - Cookies: the shared store's cookies for the URL are put into WebKit's cookie manager before
//   the load starts; all engines share one ephemeral WebKit context, so nothing is written to disk.
// - Scripts: evaluate() and callFunction() run asynchronously in WebKit and wait for the answer by
//   dispatching GLib's context alone (pumpGlibUntil): WebKit's replies and GTK's events go on,
//   the run loop's tasks, timers and the window's touches wait. callFunction() hands its
//   arguments to WebKit as values (GVariant), so no script text is built from them.
//
// Main thread only; needs startDesktop() to have succeeded.
class WebKitWebEngine : public WebEngine, public std::enable_shared_from_this<WebKitWebEngine> {
 public:
  class PassKey {
    friend class WebKitWebEngine;
    PassKey() = default;
  };
  static std::shared_ptr<WebKitWebEngine> make();
  explicit WebKitWebEngine(PassKey);
  ~WebKitWebEngine() override;

  void setClient(WebEngineClient* client) override { client_ = client; }
  void load(const WebLoad& load) override;
  void reload() override;
  void stopLoading() override;
  bool isLoading() const override;
  bool canGoBack() const override;
  void goBack() override;
  ScriptResult evaluate(std::string_view script, Duration timeout) override;
  ScriptResult callFunction(std::string_view body, const ScriptArguments& args, Duration timeout) override;
  void setDataDetectorTypes(unsigned types) override { dataDetectorTypes_ = types; }

  // WebKitGTK has no data detectors: the flags are kept and reported, nothing more.
  unsigned dataDetectorTypes() const { return dataDetectorTypes_; }
  // The page's base colour (under its own CSS background): `background` (white when none), or
  // transparent when not `opaque`.
  void setAppearance(bool opaque, std::optional<Color> background);
  // Page pixels per point (the window's scale), so the page lays out in points.
  void setZoom(double zoom);

  // The WebKitWebView widget, owned by the engine (the desktop window parents it).
  ::_GtkWidget* widget() const;

 private:
  struct Impl;

  std::unique_ptr<Impl> impl_;
  WebEngineClient* client_ = nullptr;
  unsigned dataDetectorTypes_ = DataDetectorTypeNone;
  friend struct Impl;
};

}  // namespace platform::ui::desktop
