#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "media/CBaseThread.h"
#include "media/IEngineClock.h"

namespace mediatest {

// An engine clock the caller moves itself while the engine's own device threads stay asleep
// on it until release(), so every pull runs on the caller's thread at the times it chooses.
// Installed for the object's lifetime; release() before the stack closes so its threads end.
class HeldClock : public IEngineClock {
 public:
  explicit HeldClock(int64_t start = 1'700'000'000'000) : now(start) { CBaseThread::SetClock(this); }
  ~HeldClock() override { CBaseThread::SetClock(nullptr); }
  HeldClock(const HeldClock&) = delete;
  HeldClock& operator=(const HeldClock&) = delete;

  int64_t Now() override { return now.load(); }
  void Sleep(unsigned) override {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [&] { return released_; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cond_.notify_all();
  }

  std::atomic<int64_t> now;

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool released_ = false;
};

}  // namespace mediatest
