#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "media/IEngineClock.h"

namespace mediatest {

// A simulated engine clock. Sleeping threads wake only when the test advances the time;
// Advance stops at every sleeper's deadline and returns once each thread it woke is
// asleep again, so the engine's timed passes run one by one at exact times. A thread waiting
// on an alarm also wakes when another thread rings it, and Advance then waits for it to sleep
// again as well.
class SimClock : public IEngineClock {
 public:
  explicit SimClock(int64_t start) : now_(start) {}

  int64_t Now() override;
  void Sleep(unsigned ms) override;
  bool WaitUntil(int64_t dueMs, CEngineAlarm& alarm) override;
  void Ring(CEngineAlarm& alarm) override;

  // Moves the time forward by ms. False when a woken thread did not go back to sleep
  // within a few real seconds.
  bool Advance(int64_t ms);
  // Waits (real time, bounded) until n threads sleep on the clock.
  bool WaitForSleepers(int n);
  // How many times threads have gone to sleep on the clock so far: all, or those of one name
  // (the engine names its threads).
  int SleepCount();
  int SleepCountOf(const std::string& threadName);
  // From now on sleeps return at once, so threads can see their stop and end. The time
  // does not move on: no deadline after the last Advance is reached.
  void RunFree();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t now_;
  std::multiset<int64_t> deadlines_;
  // Counts a wake-up that has not gone back to sleep; its thread leaves the state when it next
  // sleeps or waits.
  void WokenLocked();
  // The calling thread goes to sleep or wait: it no longer counts as awake.
  void SettleLocked();

  int awake_ = 0;    // threads woken by Advance or a ring that have not slept again
  int ringing_ = 0;  // waits rung but not yet woken
  // Counts a sleep of the calling thread.
  void CountSleepLocked();

  int sleeps_ = 0;
  std::map<std::string, int> sleepsByName_;
  std::multiset<const CEngineAlarm*> waiting_;  // alarms a thread waits on now
  bool free_ = false;
};

// Installs a clock as the engine clock for the scope.
class ScopedEngineClock {
 public:
  explicit ScopedEngineClock(IEngineClock* clock);
  ~ScopedEngineClock();
  ScopedEngineClock(const ScopedEngineClock&) = delete;
  ScopedEngineClock& operator=(const ScopedEngineClock&) = delete;
};

}  // namespace mediatest
