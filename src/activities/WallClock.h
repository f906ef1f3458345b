#pragma once

#include <chrono>
#include <functional>

// The date and time of day the activities read (the day of the daily activity, the time since
// login of the online task): the system clock, or a test's. Main thread only.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

inline WallClock systemWallClock() {
  return [] { return std::chrono::system_clock::now(); };
}
