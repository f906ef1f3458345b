#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "media/CBaseThread.h"
#include "media/IEngineClock.h"

namespace mediatest {

// A simulated engine clock, installed for the lifetime of the object. Time moves only by
// advance(); a thread that sleeps on it yields briefly without moving time.
class ManualClock : public IEngineClock {
 public:
  explicit ManualClock(int64_t start = 1'700'000'000'000) : now_(start) { CBaseThread::SetClock(this); }
  ~ManualClock() override { CBaseThread::SetClock(nullptr); }
  int64_t Now() override { return now_.load(); }
  void Sleep(unsigned) override { std::this_thread::sleep_for(std::chrono::microseconds(200)); }
  void advance(int64_t ms) { now_ += ms; }
  void set(int64_t ms) { now_ = ms; }

 private:
  std::atomic<int64_t> now_;
};

}  // namespace mediatest
