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
// advance(). A thread that sleeps on it waits until simulated time reaches its deadline;
// sleepers whose deadlines have come run one at a time, in deadline order (then in the order
// they went to sleep), and advance() returns once every thread it woke is asleep again, so
// engine threads run their loops in a fixed order in step with the test. release() lets
// sleepers go at once (for closing).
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
    busy_ = false;
    if (released_) {
      cond_.notify_all();
      return;
    }
    const Sleeper me{now_.load() + ms, nextTicket_++};
    sleepers_.push_back(me);
    cond_.notify_all();
    cond_.wait(lock, [&] { return released_ || (!busy_ && now_.load() >= me.deadline && first() == me); });
    sleepers_.erase(std::find(sleepers_.begin(), sleepers_.end(), me));
    busy_ = !released_;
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
        if (busy_ || static_cast<int>(sleepers_.size()) < sleepers) return false;
        return std::all_of(sleepers_.begin(), sleepers_.end(), [&](const Sleeper& s) { return s.deadline > now_.load(); });
      });
    }
  }
  // Waits until `sleepers` threads sleep on the clock.
  void waitForSleepers(int sleepers) {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [&] { return static_cast<int>(sleepers_.size()) >= sleepers; });
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    cond_.notify_all();
  }

 private:
  struct Sleeper {
    int64_t deadline;
    uint64_t ticket;
    bool operator==(const Sleeper& o) const { return ticket == o.ticket; }
  };
  Sleeper first() const {
    return *std::min_element(sleepers_.begin(), sleepers_.end(), [](const Sleeper& a, const Sleeper& b) {
      return a.deadline != b.deadline ? a.deadline < b.deadline : a.ticket < b.ticket;
    });
  }

  std::atomic<int64_t> now_;
  std::mutex mutex_;
  std::condition_variable cond_;
  std::vector<Sleeper> sleepers_;
  uint64_t nextTicket_ = 0;
  bool busy_ = false;  // a woken sleeper runs and has not slept again
  bool released_ = false;
};

}  // namespace mediatest
