#pragma once

#include <chrono>

namespace platform {

// Time on the main run loop's clock. The app runs it on the steady clock; tests run it on a
// virtual clock that moves only when the test advances it, so a 10 s timer costs no real time.
using Duration = std::chrono::steady_clock::duration;
using TimePoint = std::chrono::steady_clock::time_point;

enum class ClockMode {
  Real,     // std::chrono::steady_clock
  Virtual,  // starts at a fixed point; moves only through RunLoop::advance / advanceUntil
};

// Seconds as the system writes them (10.0, 0.08) to a Duration.
constexpr Duration seconds(double s) { return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s)); }

}  // namespace platform
