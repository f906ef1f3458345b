#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform::ui::desktop {

// GTK and WebKit run on GLib's default main context; the client runs on platform::RunLoop. Both
// share the main thread without polling: while this object lives, the run loop hands every idle
// wait to GLib (RunLoop::setIdleHost), bounded by the run loop's next timer, and a post, a timer
// or a stop from any thread wakes GLib's poll (g_main_context_wakeup). GTK events are dispatched
// only inside those waits, i.e. between two pieces of the client's work.
//
// Main thread only (create it after the run loop is bound); one at a time.
class GlibLoop {
 public:
  using Clock = std::chrono::steady_clock;
  // Asked before every wait: the kit's window repaints here and answers when it wants to be woken
  // for its next frame (while something animates), or nothing.
  using BeforeWait = std::function<std::optional<Clock::time_point>()>;

  GlibLoop();
  ~GlibLoop();
  GlibLoop(const GlibLoop&) = delete;
  GlibLoop& operator=(const GlibLoop&) = delete;

  void setBeforeWait(BeforeWait beforeWait);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Dispatches GLib's default context (WebKit's replies, GTK events) until `done` holds or
// `deadline` passes, without running any of the run loop's work; answers done(). For the
// synchronous script calls of the web engine. Main thread.
bool pumpGlibUntil(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);

// Waits in GLib's default context until `until` or until something wakes it, dispatching what
// is ready.
void waitGlib(std::chrono::steady_clock::time_point until);

}  // namespace platform::ui::desktop
