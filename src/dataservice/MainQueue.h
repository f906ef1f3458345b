#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Stand-in main queue until the platform run loop is wired in: tasks posted from any
// thread run, in order, on the thread that pumps it.
class MainQueue {
 public:
  static MainQueue& shared();
  void post(std::function<void()> task);
  bool isMainThread() const;
  // Makes the calling thread the main thread and runs tasks until pred() holds or the
  // time-out passes; answers pred().
  bool runUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  std::thread::id mainId_;
};
