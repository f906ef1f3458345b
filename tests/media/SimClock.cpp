/*
 * Runs threads against a simulated time guarded by one mutex and one condition variable. A sleeper
 * puts its deadline in a set and blocks; Advance moves the time to the earliest deadline, waits
 * until the woken threads have taken theirs out and slept again, and repeats up to its target.
 * awake_ and ringing_ cover the gaps in which a thread is running or about to run, so Advance
 * cannot move on too early.
 */
#include "media/SimClock.h"

#include <pthread.h>

#include <chrono>
#include <thread>

#include "media/CBaseThread.h"
#include "media/CEngineAlarm.h"

namespace mediatest {

namespace {
using namespace std::chrono_literals;
// Kept per thread, so that a thread's first sleep, which follows no wake-up, does not lower awake_
// below zero.
thread_local bool t_wokenByClock = false;
}  // namespace

int64_t SimClock::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void SimClock::SettleLocked() {
  if (!t_wokenByClock) return;
  t_wokenByClock = false;
  --awake_;
  changed_.notify_all();
}

void SimClock::WokenLocked() {
  t_wokenByClock = true;
  ++awake_;
}

void SimClock::Sleep(unsigned ms) {
  std::unique_lock lock(mutex_);
  SettleLocked();
  if (free_) {
    // The time stands still: a released thread must not run through deadlines the test
    // never advanced to (a device would count cycles after the test has looked).
    lock.unlock();
    std::this_thread::yield();
    return;
  }
  const int64_t deadline = now_ + ms;
  CountSleepLocked();
  auto it = deadlines_.insert(deadline);
  changed_.notify_all();
  changed_.wait(lock, [&] { return now_ >= deadline || free_; });
  // The deadline stays in the set until this thread itself runs again, so Advance sees a reached
  // deadline as unfinished even before awake_ is raised.
  deadlines_.erase(it);
  if (!free_) WokenLocked();
  changed_.notify_all();
}

bool SimClock::WaitUntil(int64_t dueMs, CEngineAlarm& alarm) {
  std::unique_lock lock(mutex_);
  SettleLocked();
  if (free_) {
    lock.unlock();
    std::this_thread::yield();
    return alarm.TakeRing();
  }
  // Lock order: the clock's mutex, then the alarm's.
  // Rung before, or due already: runs on as if woken, so Advance waits for its next sleep.
  if (alarm.TakeRing()) {
    WokenLocked();
    return true;
  }
  if (dueMs <= now_) {
    WokenLocked();
    return false;
  }
  CountSleepLocked();
  auto deadline = deadlines_.insert(dueMs);
  auto waiting = waiting_.insert(&alarm);
  changed_.notify_all();
  bool rung = false;
  changed_.wait(lock, [&] {
    rung = alarm.TakeRing();
    return rung || now_ >= dueMs || free_;
  });
  deadlines_.erase(deadline);
  waiting_.erase(waiting);
  if (rung) --ringing_;  // counted by the ring while this thread waited
  if (!free_) WokenLocked();
  changed_.notify_all();
  return rung;
}

void SimClock::Ring(CEngineAlarm& alarm) {
  std::lock_guard lock(mutex_);
  {
    platform::MutexLock alarmLock(alarm.mutex);
    if (alarm.rung) return;
    alarm.rung = true;
  }
  // Counted only while a thread waits on the alarm. Otherwise the flag alone carries the ring to
  // the next WaitUntil, and nothing would lower ringing_ again.
  if (waiting_.count(&alarm) > 0) ++ringing_;
  changed_.notify_all();
}

bool SimClock::Advance(int64_t ms) {
  std::unique_lock lock(mutex_);
  const int64_t target = now_ + ms;
  for (;;) {
    bool settled = changed_.wait_for(
        lock, 60s, [&] { return awake_ == 0 && ringing_ == 0 && (deadlines_.empty() || *deadlines_.begin() > now_); });
    if (!settled) return false;
    // From 1000 with ms 30 and deadlines 1010 and 1025, the time stops at 1010 and 1025 and ends
    // at 1030. A deadline equal to the target is still run.
    if (deadlines_.empty() || *deadlines_.begin() > target) break;
    now_ = std::max(now_, *deadlines_.begin());
    changed_.notify_all();
  }
  now_ = target;
  return true;
}

bool SimClock::WaitForSleepers(int n) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, 60s, [&] { return static_cast<int>(deadlines_.size()) >= n; });
}

void SimClock::CountSleepLocked() {
  ++sleeps_;
  char name[16] = {};
  // Linux thread names hold 15 characters plus the terminator, so a longer name passed to
  // SleepCountOf finds nothing.
  pthread_getname_np(pthread_self(), name, sizeof name);
  ++sleepsByName_[name];
}

int SimClock::SleepCount() {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

int SimClock::SleepCountOf(const std::string& threadName) {
  std::lock_guard lock(mutex_);
  auto it = sleepsByName_.find(threadName);
  return it == sleepsByName_.end() ? 0 : it->second;
}

void SimClock::RunFree() {
  std::lock_guard lock(mutex_);
  free_ = true;
  changed_.notify_all();
}

ScopedEngineClock::ScopedEngineClock(IEngineClock* clock) { CBaseThread::SetClock(clock); }
ScopedEngineClock::~ScopedEngineClock() { CBaseThread::SetClock(nullptr); }

}  // namespace mediatest
