#pragma once

#include <chrono>
#include <string>

// The time-ago label of notices and visits, in the device's time zone:
// "刚刚更新" within a minute (or in the future), "N分钟前" within an hour,
// "HH:mm" earlier the same day, "昨天" for the day before, "MM-dd" earlier
// this year, "yyyy-MM-dd" before that.
std::string pastDateMemoFromCurrentDate(std::chrono::system_clock::time_point event);

// The same, against a given present (for tests and for callers that hold
// their own clock).
std::string pastDateMemoFromCurrentDate(std::chrono::system_clock::time_point event,
                                        std::chrono::system_clock::time_point now);
