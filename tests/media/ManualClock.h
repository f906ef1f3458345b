#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "media/CBaseThread.h"
#include "media/IEngineClock.h"

namespace mediatest {

// A simulated engine clock, installed for the lifetime of the object. Time moves only by
// advance(). A thread that sleeps on it waits until simulated time reaches its deadline, and
// advance() returns once every thread it woke has gone back to sleep, so engine threads run
// their loops in step with the test. release() lets sleepers go at once (for closing).
class ManualClock : public IEngineClock {
 public:
  explicit ManualClock(int64_t start = 1'700'000'000'000) : now_(start) { CBaseThread::SetClock(this); }
  ~ManualClock() override {
    release();
    CBaseThread::SetClock(nullptr);
  }

  int64_t Now() override { return now_.load(); }

  void Sleep(unsigned ms) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (released_) return;
    const int64_t deadline = now_.load() + ms;
    deadlines_.push_back(deadline);
    cond_.notify_all();
    cond_.wait(lock, [&] { return released_ || now_.load() >= deadline; });
    deadlines_.erase(std::find(deadlines_.begin(), deadlines_.end(), deadline));
    cond_.notify_all();
  }

  // Moves time on by ms, one millisecond at a time; after each step waits until `sleepers`
  // threads are asleep again with deadlines in the future.
  void advance(int64_t ms, int sleepers = 0) {
    for (int64_t i = 0; i < ms; ++i) {
      std::unique_lock<std::mutex> lock(mutex_);
      ++now_;
      cond_.notify_all();
      cond_.wait(lock, [&] {
        if (static_cast<int>(deadlines_.size()) < sleepers) return false;
        return std::all_of(deadlines_.begin(), deadlines_.end(), [&](int64_t d) { return d > now_.load(); });
      });
    }
  }
  // Waits until `sleepers` threads sleep on the clock.
  void waitForSleepers(int sleepers) {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [&] { return static_cast<int>(deadlines_.size()) >= sleepers; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cond_.notify_all();
  }

 private:
  std::atomic<int64_t> now_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::vector<int64_t> deadlines_;
  bool released_ = false;
};

}  // namespace mediatest
