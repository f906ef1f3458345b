#pragma once

#include <cstdint>
#include <thread>

#include "media/IEngineClock.h"

// Thread start, sleeps and the millisecond clock of the engine.
class CBaseThread {
 public:
  using ThreadProc = unsigned (*)(void*);

  // Starts a detached thread that calls function(argument). Returns 1 when the thread
  // was started, 0 when the system could not start it.
  int BeginThread(ThreadProc function, void* argument);

  // Suspends the calling thread for ms milliseconds of the engine clock.
  static void Sleep(unsigned ms);
  // Milliseconds since 1970 on the engine clock.
  static int64_t GetSystemTime();

  // Installs the clock used by Sleep and GetSystemTime; null restores the real clock.
  // Meant to be called while no engine thread runs.
  static void SetClock(IEngineClock* clock);
  static IEngineClock& Clock();

 private:
  std::thread::native_handle_type handle_{};
};
