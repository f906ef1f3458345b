#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <utility>

#include "platform/Mutex.h"

// Carries slot events from the threads that decide them to the main thread, in the order
// they were decided. Deciding threads hold their own locks while they Raise (which only
// queues), release them, then Deliver: on the main thread that reports every queued event at
// once; elsewhere it posts a report task and returns without waiting, so the audio render
// thread never waits for the main thread (which may be stopping the audio output).
//
// Threads: Raise and Deliver from any thread; the handler runs on the main thread only, with
// no lock of this object held. Held by shared_ptr: posted tasks hold it weakly.
class PlayoutEventOutbox : public std::enable_shared_from_this<PlayoutEventOutbox> {
 public:
  using Handler = std::function<void(int event, int slot)>;

  explicit PlayoutEventOutbox(Handler handler) : handler_(std::move(handler)) {}

  void Raise(int event, int slot);
  void Deliver();
  // Main thread: reports what is queued (also used by the facade before its own reports).
  void DrainOnMain();

 private:
  platform::Mutex mutex_;
  std::deque<std::pair<int, int>> queue_ GUARDED_BY(mutex_);  // (event, slot)
  const Handler handler_;
};
