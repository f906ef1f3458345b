#include "media/CBaseThread.h"

#include <atomic>
#include <chrono>
#include <system_error>

namespace {

class CRealClock final : public IEngineClock {
 public:
  int64_t Now() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  void Sleep(unsigned ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

CRealClock& RealClock() {
  static CRealClock clock;
  return clock;
}

std::atomic<IEngineClock*> g_clock{nullptr};

}  // namespace

int CBaseThread::BeginThread(ThreadProc function, void* argument) {
  if (!function) return 0;
  try {
    std::thread thread([function, argument] { function(argument); });
    handle_ = thread.native_handle();
    thread.detach();
    return 1;
  } catch (const std::system_error&) {
    return 0;
  }
}

void CBaseThread::Sleep(unsigned ms) { Clock().Sleep(ms); }

int64_t CBaseThread::GetSystemTime() { return Clock().Now(); }

void CBaseThread::SetClock(IEngineClock* clock) { g_clock.store(clock, std::memory_order_release); }

IEngineClock& CBaseThread::Clock() {
  IEngineClock* clock = g_clock.load(std::memory_order_acquire);
  return clock ? *clock : RealClock();
}
