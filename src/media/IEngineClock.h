#pragma once

#include <cstdint>

// The engine's source of time. Every timed loop of the engine (resend, session, render
// pulls) reads the time and sleeps through the installed clock, so tests can replace the
// real clock with a simulated one and drive those loops step by step.
class IEngineClock {
 public:
  virtual ~IEngineClock() = default;
  // Milliseconds since 1970; never goes back (the real clock follows the steady clock once it has
  // read the system clock).
  virtual int64_t Now() = 0;
  // Suspends the calling thread for ms milliseconds of this clock's time.
  virtual void Sleep(unsigned ms) = 0;
};
