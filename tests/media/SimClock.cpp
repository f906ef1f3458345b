#include "media/SimClock.h"

#include <chrono>
#include <thread>

#include "media/CBaseThread.h"

namespace mediatest {

namespace {
using namespace std::chrono_literals;
thread_local bool t_wokenByClock = false;
}  // namespace

int64_t SimClock::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void SimClock::Sleep(unsigned ms) {
  std::unique_lock lock(mutex_);
  if (t_wokenByClock) {
    t_wokenByClock = false;
    --awake_;
    changed_.notify_all();
  }
  if (free_) {
    // The time stands still: a released thread must not run through deadlines the test
    // never advanced to (a device would count cycles after the test has looked).
    lock.unlock();
    std::this_thread::yield();
    return;
  }
  const int64_t deadline = now_ + ms;
  ++sleeps_;
  auto it = deadlines_.insert(deadline);
  changed_.notify_all();
  changed_.wait(lock, [&] { return now_ >= deadline || free_; });
  deadlines_.erase(it);
  if (!free_) {
    t_wokenByClock = true;
    ++awake_;
  }
  changed_.notify_all();
}

bool SimClock::Advance(int64_t ms) {
  std::unique_lock lock(mutex_);
  const int64_t target = now_ + ms;
  for (;;) {
    bool settled =
        changed_.wait_for(lock, 5s, [&] { return awake_ == 0 && (deadlines_.empty() || *deadlines_.begin() > now_); });
    if (!settled) return false;
    if (deadlines_.empty() || *deadlines_.begin() > target) break;
    now_ = std::max(now_, *deadlines_.begin());
    changed_.notify_all();
  }
  now_ = target;
  return true;
}

bool SimClock::WaitForSleepers(int n) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, 5s, [&] { return static_cast<int>(deadlines_.size()) >= n; });
}

int SimClock::SleepCount() {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

void SimClock::RunFree() {
  std::lock_guard lock(mutex_);
  free_ = true;
  changed_.notify_all();
}

ScopedEngineClock::ScopedEngineClock(IEngineClock* clock) { CBaseThread::SetClock(clock); }
ScopedEngineClock::~ScopedEngineClock() { CBaseThread::SetClock(nullptr); }

}  // namespace mediatest
