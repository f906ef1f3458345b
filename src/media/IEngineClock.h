#pragma once

#include <cstdint>

class CEngineAlarm;

// The engine's source of time. Every timed loop of the engine (resend, session, render
// pulls) reads the time and sleeps or waits through the installed clock, so tests can replace
// the real clock with a simulated one and drive those loops step by step.
class IEngineClock {
 public:
  virtual ~IEngineClock() = default;
  // Milliseconds since 1970; never goes back (the real clock follows the steady clock once it has
  // read the system clock).
  virtual int64_t Now() = 0;
  // Suspends the calling thread for ms milliseconds of this clock's time.
  virtual void Sleep(unsigned ms) = 0;
  // Suspends the calling thread until this clock reaches dueMs or `alarm` rings; true when it
  // rang (the ring is used up). This default sleeps to the due time uncut by a ring: enough
  // for clocks that drive the engine's calls from the test's own thread.
  virtual bool WaitUntil(int64_t dueMs, CEngineAlarm& alarm);
  // Rings `alarm`: the thread waiting on it wakes; without one, its next wait returns at once.
  virtual void Ring(CEngineAlarm& alarm);
};
