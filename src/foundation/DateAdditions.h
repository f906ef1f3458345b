#pragma once

#include <chrono>
#include <string>
#include <string_view>

// The time-ago label of notices and visits, in the device's time zone:
// "刚刚更新" within a minute (or in the future), "N分钟前" within an hour,
// "HH:mm" earlier the same day, "昨天" for the day before, "MM-dd" earlier
// this year, "yyyy-MM-dd" before that.
std::string pastDateMemoFromCurrentDate(std::chrono::system_clock::time_point event);

// The same, against a given present (for tests and for callers that hold
// their own clock).
std::string pastDateMemoFromCurrentDate(std::chrono::system_clock::time_point event,
                                        std::chrono::system_clock::time_point now);

// A date in the device's time zone by a date-format pattern: y (yyyy, yy), M,
// MM, d, dd, H, HH, h, hh (12-hour), m, mm, s, ss, S... (fractions), a (AM/PM);
// text in single quotes ('' for a quote) and anything else is copied.
std::string stringFromDate(std::string_view pattern, std::chrono::system_clock::time_point date);

// The present time by the pattern above.
std::string formatCurrentTime(std::string_view pattern);

// A date from the text of milliseconds since 1970 (its leading integer).
std::chrono::system_clock::time_point millisecondStrDate(std::string_view milliseconds);
