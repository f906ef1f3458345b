#pragma once

#include <cstdint>

#include "media/IEngineClock.h"

// Sleeps and the millisecond clock of the engine. Engine threads are std::threads owned and
// joined by the classes that start them.
class CBaseThread {
 public:
  // Suspends the calling thread for ms milliseconds of the engine clock.
  static void Sleep(unsigned ms);
  // Milliseconds since 1970 on the engine clock.
  static int64_t GetSystemTime();
  // Names the calling thread (at most 15 characters are kept), so a profile or /proc tells the
  // engine's threads apart.
  static void SetCurrentThreadName(const char* name);

  // Installs the clock used by Sleep and GetSystemTime; null restores the real clock.
  // Meant to be called while no engine thread runs.
  static void SetClock(IEngineClock* clock);
  static IEngineClock& Clock();
};
