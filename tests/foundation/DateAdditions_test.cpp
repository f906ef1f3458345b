/*
 * Pins down how times turn into text and back: relative labels for past events, pattern formatting
 * and millisecond strings. Expected texts are wall-clock readings, so the inputs are built through
 * Local in the machine's own zone and the results do not depend on where the tests run. Fixed
 * "now" values keep the label cases repeatable.
 */
#include "foundation/DateAdditions.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace {

using Clock = std::chrono::system_clock;

// A local wall-clock time, as the device's zone reads it.
Clock::time_point Local(int year, int month, int day, int hour, int minute, int second = 0) {
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // A negative value makes mktime work out whether daylight saving applies on that date.
  t.tm_isdst = -1;
  return Clock::from_time_t(mktime(&t));
}

TEST(DateAdditionsTest, TimeAgoLabels) {
  const auto afternoon = Local(2026, 3, 10, 15, 0);
  const auto justAfterMidnight = Local(2026, 3, 10, 0, 30);
  using std::chrono::seconds;
  struct Case {
    const char* name;
    Clock::time_point event;
    Clock::time_point now;
    const char* label;
  };
  // After the first hour the calendar day decides, not the hours elapsed: 8:00 the day before is
  // 31 hours back and still reads as yesterday, while 23:00 two dates back is only 25.5 hours
  // before 00:30 and gets a date.
  const Case cases[] = {
      {"30 s ago", afternoon - seconds(30), afternoon, "刚刚更新"},
      {"60 s ago", afternoon - seconds(60), afternoon, "刚刚更新"},
      {"in the future", afternoon + seconds(500), afternoon, "刚刚更新"},
      {"61 s ago", afternoon - seconds(61), afternoon, "1分钟前"},
      {"59 min ago", afternoon - seconds(59 * 60), afternoon, "59分钟前"},
      {"3600 s ago", afternoon - seconds(3600), afternoon, "60分钟前"},
      {"this morning", Local(2026, 3, 10, 9, 5), afternoon, "09:05"},
      {"yesterday evening, shortly after midnight", Local(2026, 3, 9, 22, 30), justAfterMidnight, "昨天"},
      {"yesterday just after midnight", Local(2026, 3, 9, 0, 31), justAfterMidnight, "昨天"},
      {"yesterday morning", Local(2026, 3, 9, 8, 0), afternoon, "昨天"},
      {"the day before yesterday", Local(2026, 3, 8, 23, 0), justAfterMidnight, "03-08"},
      {"earlier this year", Local(2026, 1, 2, 12, 0), afternoon, "01-02"},
      {"last year", Local(2025, 12, 31, 23, 59), afternoon, "2025-12-31"},
  };
  for (const auto& c : cases) EXPECT_EQ(pastDateMemoFromCurrentDate(c.event, c.now), c.label) << c.name;
  EXPECT_EQ(pastDateMemoFromCurrentDate(Clock::now()), "刚刚更新");
}

TEST(DateAdditionsTest, Patterns) {
  const auto t = Local(2026, 3, 7, 21, 5, 9) + std::chrono::milliseconds(42);
  struct Case {
    const char* pattern;
    const char* text;
  };
  // A doubled quote inside quoted text yields one apostrophe, and SSS pads 42 ms to 042.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss", "2026-03-07 21:05:09"},
      {"MM.dd HH:mm:ss", "03.07 21:05:09"},
      {"yyyyMMdd", "20260307"},
      {"yy/M/d h:m:s a", "26/3/7 9:5:9 PM"},
      {"HH:mm:ss.SSS", "21:05:09.042"},
      {"'at' HH 'o''clock'", "at 21 o'clock"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringFromDate(c.pattern, t), c.text) << c.pattern;
  // The real clock is read here, so only the length can be checked.
  EXPECT_EQ(formatCurrentTime("yyyy").size(), 4u);
}

TEST(DateAdditionsTest, MillisecondText) {
  EXPECT_EQ(millisecondStrDate("1700000000123").time_since_epoch(), std::chrono::milliseconds(1700000000123LL));
  EXPECT_EQ(millisecondStrDate("x").time_since_epoch().count(), 0);
}

}  // namespace
