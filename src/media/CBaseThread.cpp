#include "media/CBaseThread.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "media/CEngineAlarm.h"

namespace {

// Milliseconds since 1970 as the system clock gave them when the engine first asked, advanced by
// the steady clock since. Every schedule and time-out of the engine is a difference of two readings,
// and the system clock is not steady: a time sync or the user steps it (a step back would stall
// every schedule for as long), and a virtual machine's may run fast against the steady clock that
// the rest of the client and its peers go by (half a percent on the build machine).
class CRealClock final : public IEngineClock {
 public:
  int64_t Now() override {
    using namespace std::chrono;
    return epochAtStartMs_ + duration_cast<milliseconds>(steady_clock::now() - steadyAtStart_).count();
  }
  void Sleep(unsigned ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  bool WaitUntil(int64_t dueMs, CEngineAlarm& alarm) override {
    using namespace std::chrono;
    // The due time on the steady clock this clock follows; a far one (a loop with nothing due)
    // is looked at again within the hour.
    const steady_clock::time_point latest = steady_clock::now() + hours(1);
    const int64_t fromStartMs = dueMs - epochAtStartMs_;
    const steady_clock::time_point due = fromStartMs >= duration_cast<milliseconds>(latest - steadyAtStart_).count()
                                             ? latest
                                             : steadyAtStart_ + milliseconds(fromStartMs);
    platform::MutexLock lock(alarm.mutex);
    lock.waitUntil(alarm.cond, due, [&]() REQUIRES(alarm.mutex) { return alarm.rung; });
    return std::exchange(alarm.rung, false);
  }
  void Ring(CEngineAlarm& alarm) override {
    {
      platform::MutexLock lock(alarm.mutex);
      alarm.rung = true;
    }
    alarm.cond.notify_one();
  }

 private:
  const std::chrono::steady_clock::time_point steadyAtStart_ = std::chrono::steady_clock::now();
  const int64_t epochAtStartMs_ =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
};

CRealClock& RealClock() {
  static CRealClock clock;
  return clock;
}

std::atomic<IEngineClock*> g_clock{nullptr};

}  // namespace

void CBaseThread::Sleep(unsigned ms) { Clock().Sleep(ms); }

int64_t CBaseThread::GetSystemTime() { return Clock().Now(); }

void CBaseThread::SetCurrentThreadName(const char* name) {
  char shortName[16] = {};
  for (size_t i = 0; name && name[i] && i + 1 < sizeof shortName; ++i) shortName[i] = name[i];
  pthread_setname_np(pthread_self(), shortName);
}

void CBaseThread::SetClock(IEngineClock* clock) { g_clock.store(clock, std::memory_order_release); }

IEngineClock& CBaseThread::Clock() {
  IEngineClock* clock = g_clock.load(std::memory_order_acquire);
  return clock ? *clock : RealClock();
}
