// The engine's clock when no test clock is set: milliseconds since 1970 that go by the steady
// clock, whatever the system clock does meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/CBaseThread.h"

namespace {

using namespace std::chrono;

int64_t steadyMs() { return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(); }

// An engine reading with steady readings just before and after it.
struct Bracketed {
  int64_t before = 0;
  int64_t engine = 0;
  int64_t after = 0;
};
Bracketed read() {
  Bracketed r;
  r.before = steadyMs();
  r.engine = CBaseThread::GetSystemTime();
  r.after = steadyMs();
  return r;
}

TEST(EngineRealClock, CountsSince1970AndGoesByTheSteadyClock) {
  const Bracketed first = read();
  const int64_t wallMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // Read from the system clock once per process: near it, however long this process has run.
  EXPECT_NEAR(static_cast<double>(first.engine), static_cast<double>(wallMs), 3'600'000.0);

  std::this_thread::sleep_for(milliseconds(1000));
  const Bracketed second = read();
  // Whole milliseconds on both sides: one of truncation each way. The build machine's system
  // clock runs 5 ms a second fast against its steady clock, which this would show.
  const int64_t elapsed = second.engine - first.engine;
  EXPECT_GE(elapsed, second.before - first.after - 1);
  EXPECT_LE(elapsed, second.after - first.before + 1);
}

}  // namespace
