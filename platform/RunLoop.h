#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/WeakCallback.h"

namespace platform {

class Timer;

using Task = std::function<void()>;

// The main run loop: one thread (the main thread) runs posted tasks, timers and delayed calls.
//
// Binding. There is one loop per process, RunLoop::main(). It belongs to no thread until
// bindCurrentThread() (or run()) makes the calling thread the main thread. Tests bind it
// through TestMainLoop, which also resets it afterwards.
//
// States and postSync. While unbound, posted tasks wait and postSync() answers false at once
// (there is no main thread to wait for). While bound, postSync() from a worker blocks until the
// main thread has run the task. Once run() has returned (after stop()) or reset() is called, the
// loop is closed: queued tasks, timers and delayed calls are dropped without running, every
// postSync() waiting for a task that has not started returns false, and later postSync() calls
// from workers return false at once. So a worker never stays blocked on a loop that is gone.
// A worker that the main thread may join must still not call postSync() while the main thread
// waits for it: that deadlock is the caller's design, not the loop's.
//
// Order. Tasks run in the order they were posted (FIFO per loop). Timers and delayed calls
// fire in the order of their due time, those due at the same time in the order they were
// scheduled (a repeating timer is scheduled again just before its callback runs). When both a
// timer and a task are ready they take turns, a timer first.
class RunLoop {
 public:
  static RunLoop& main();

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // ---- Any thread -------------------------------------------------------------------------

  // Queues `task` for the main thread. Never runs it inline, even when called there.
  void postAsync(Task task);

  // On the main thread: runs `task` inline and answers true. On another thread: waits until the
  // main thread has run it (true), or answers false without running it when the loop is
  // unbound or closed (see above).
  bool postSync(Task task);

  bool isMainThread() const;
  // Whether a thread is bound as the main thread (see Binding above).
  bool hasMainThread() const;

  // The loop's clock (real or virtual).
  TimePoint now() const;

  // Calls `task` on the main thread after `delay`, as a delayed call aimed at `target` under
  // `name` (the selector), so that it can be cancelled by target or by target and name. The
  // loop holds `task` until it runs or is cancelled: whatever it captures stays alive.
  void performAfterDelay(const void* target, std::string name, Duration delay, Task task);

  // The weak-target form: `fn(T&)` runs only if the target still lives when the call is due.
  template <class T, class F>
  void performAfterDelay(const std::shared_ptr<T>& target, std::string name, Duration delay, F fn) {
    performAfterDelay(static_cast<const void*>(target.get()), std::move(name), delay,
                      Task(bindWeak(target, std::move(fn))));
  }

  // Cancels every pending delayed call aimed at `target` (by pointer identity, so a destructor
  // may pass `this`), or only those with the given name. A call already running is not undone.
  void cancelPerforms(const void* target);
  void cancelPerforms(const void* target, std::string_view name);

  // How many timers and delayed calls are scheduled for `owner`: timers made with that owner and
  // delayed calls aimed at it. Tests check with it that a closed screen left nothing running.
  size_t pendingTimerCount(const void* owner) const;

  // Asks run() to return after the task or timer now running. Any thread.
  void stop();

  // ---- Binding and running (main thread) ----------------------------------------------------

  // Makes the calling thread the main thread and picks the clock. Answers false (and changes
  // nothing) when another thread is bound already.
  bool bindCurrentThread(ClockMode mode = ClockMode::Real);

  // Binds the calling thread if nothing is bound (real clock), then runs tasks and timers until
  // stop(); the loop is closed when it returns.
  void run();

  // Runs every task that is ready and every timer due now, including work they post, until none
  // is left. Never waits and never moves the virtual clock.
  void runUntilIdle();

  // Runs the loop until `pred` holds or `timeout` has passed in real time, waiting for work
  // posted by other threads meanwhile. `pred` is checked after every task or timer and at least
  // every millisecond while idle. On the virtual clock the
  // time stands still: only timers already due fire. Answers pred().
  bool runUntil(const std::function<bool()>& pred, Duration timeout);

  // Virtual clock: moves time forward by `dt`, firing due timers in time order, each at its own
  // due time, and running the tasks they post, without sleeping. Work posted by other threads is
  // picked up as it is found, never waited for. Real clock: runs the loop for `dt`.
  void advance(Duration dt);

  // Virtual clock: like advance(maxDt) but stops at the first timer after which `pred` holds,
  // leaving the clock there. Real clock: runUntil(pred, maxDt). Answers pred().
  bool advanceUntil(const std::function<bool()>& pred, Duration maxDt);

  // ---- Sharing the main thread with another event loop --------------------------------------

  // A host event loop (the desktop window's GLib loop) that waits in this loop's place. While
  // run(), runUntil() or advance() have nothing to do they call `wait(until)` instead of
  // sleeping; it returns by `until` at the latest (the next timer's due time on the real clock)
  // and dispatches the host's own events meanwhile (it must not run this loop's work). `wake`
  // is called from any thread, with the loop's lock held (so it must only signal, never call
  // back into the loop), whenever a task is posted, a timer is scheduled or stop() is asked:
  // it makes a `wait` under way return soon. Set and removed (nullptr) on the main thread.
  struct IdleHost {
    std::function<void(std::chrono::steady_clock::time_point until)> wait;
    std::function<void()> wake;
  };
  void setIdleHost(std::shared_ptr<const IdleHost> host);

  // Closes the loop (as above), then unbinds it and opens it again on the real clock: the state
  // of a fresh process. For test environments.
  void reset();

 private:
  friend class Timer;
  struct State;

  RunLoop();
  ~RunLoop();

  void scheduleTimer(const std::shared_ptr<Timer>& timer, Duration delay);
  void invalidateTimer(Timer& timer);
  void rescheduleTimer(Timer& timer, TimePoint due);
  [[nodiscard]] TimePoint fireDateOf(const Timer& timer) const;
  void cancelMatching(const void* target, const std::string_view* name);
  bool onMainThreadChecked(const char* what) const;
  ClockMode clockMode() const;
  bool runOne();
  void waitForWork(std::chrono::steady_clock::time_point until, bool wakeOnStop);
  bool advanceImpl(const std::function<bool()>* pred, Duration dt);
  void close();

  std::unique_ptr<State> s_;
};

}  // namespace platform
