#pragma once

#include <atomic>
#include <cstdint>

#include "media/CBaseThread.h"
#include "media/IEngineClock.h"

namespace mediatest {

// An engine clock for single-threaded unit tests: time moves only when the test sets or
// advances it; sleeping moves it on. Installed for the object's lifetime.
class StepClock : public IEngineClock {
 public:
  explicit StepClock(int64_t start = 1'700'000'000'000) : now_(start) { CBaseThread::SetClock(this); }
  ~StepClock() override { CBaseThread::SetClock(nullptr); }
  StepClock(const StepClock&) = delete;
  StepClock& operator=(const StepClock&) = delete;

  int64_t Now() override { return now_.load(); }
  void Sleep(unsigned ms) override { now_ += ms; }
  void Advance(int64_t ms) { now_ += ms; }
  uint32_t Tick() const { return static_cast<uint32_t>(now_.load()); }

 private:
  std::atomic<int64_t> now_;
};

}  // namespace mediatest
