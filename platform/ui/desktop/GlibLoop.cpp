/*
 * Plugs GLib's default main context into the main run loop as its idle wait. The constructor
 * registers a host whose wait asks the beforeWait callback for a frame time, shortens the wait to
 * it and enters waitGlib, which runs one context iteration. pumpGlibUntil repeats that iteration
 * directly, without the callback. The destructor takes the host out again.
 */
#include "platform/ui/desktop/GlibLoop.h"

#include <glib.h>

#include <algorithm>

#include "platform/RunLoop.h"

namespace platform::ui::desktop {

struct GlibLoop::State {
  BeforeWait beforeWait;
};

void waitGlib(std::chrono::steady_clock::time_point until) {
  const auto now = std::chrono::steady_clock::now();
  if (until <= now) {
    g_main_context_iteration(nullptr, FALSE);
    return;
  }
  // Rounded up, so the wait never ends just before the time asked for and spins.
  constexpr long long kLongestMs = 24LL * 3600 * 1000;
  // With 0.3 ms left this gives 1 ms; the one-day cap keeps a far deadline within guint.
  const long long ms =
      std::min<long long>(kLongestMs, std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
  GSource* timeout = g_timeout_source_new(guint(ms));
  g_source_set_callback(
      timeout, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
  g_source_attach(timeout, nullptr);
  g_main_context_iteration(nullptr, TRUE);
  // Another source may have ended the iteration first, and the timeout must not stay behind to
  // wake a later one.
  g_source_destroy(timeout);
  g_source_unref(timeout);
}

bool pumpGlibUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline) {
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    waitGlib(deadline);
  }
  return true;
}

GlibLoop::GlibLoop() : state_(std::make_shared<State>()) {
  auto host = std::make_shared<platform::RunLoop::IdleHost>();
  std::weak_ptr<State> weak = state_;
  host->wait = [weak](std::chrono::steady_clock::time_point until) {
    if (auto state = weak.lock(); state && state->beforeWait) {
      if (auto frame = state->beforeWait()) until = std::min(until, *frame);
    }
    waitGlib(until);
  };
  // Thread-safe in GLib; it only signals the context's wake-up descriptor.
  host->wake = [] { g_main_context_wakeup(nullptr); };
  platform::RunLoop::main().setIdleHost(std::move(host));
}

GlibLoop::~GlibLoop() { platform::RunLoop::main().setIdleHost(nullptr); }

void GlibLoop::setBeforeWait(BeforeWait beforeWait) { state_->beforeWait = std::move(beforeWait); }

}  // namespace platform::ui::desktop
