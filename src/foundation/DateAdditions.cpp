#include "foundation/DateAdditions.h"

#include <cstdio>
#include <ctime>

namespace {

tm LocalTime(std::chrono::system_clock::time_point t) {
  const time_t seconds = std::chrono::system_clock::to_time_t(t);
  tm local{};
  localtime_r(&seconds, &local);
  return local;
}

std::string Format(const char* format, const tm& t) {
  char text[32];
  const size_t n = strftime(text, sizeof text, format, &t);
  return std::string(text, n);
}

}  // namespace

std::string pastDateMemoFromCurrentDate(std::chrono::system_clock::time_point event) {
  return pastDateMemoFromCurrentDate(event, std::chrono::system_clock::now());
}

std::string pastDateMemoFromCurrentDate(std::chrono::system_clock::time_point event,
                                        std::chrono::system_clock::time_point now) {
  const double x = std::chrono::duration<double>(now - event).count();
  if (x <= 60) return "刚刚更新";
  if (x <= 3600) {
    char text[32];
    snprintf(text, sizeof text, "%d分钟前", static_cast<int>(x / 60));
    return text;
  }
  const tm then = LocalTime(event);
  const tm today = LocalTime(now);
  if (x < 86400 && then.tm_mday == today.tm_mday) return Format("%H:%M", then);

  tm midnight{};
  midnight.tm_year = today.tm_year;
  midnight.tm_mon = today.tm_mon;
  midnight.tm_mday = today.tm_mday;
  midnight.tm_isdst = -1;  // let the zone decide, as parsing a local text would
  const time_t midnightSeconds = mktime(&midnight);
  const double beforeMidnight =
      static_cast<double>(midnightSeconds) - std::chrono::duration<double>(event.time_since_epoch()).count();
  if (beforeMidnight < 86400) return "昨天";

  if (then.tm_year == today.tm_year) return Format("%m-%d", then);
  return Format("%Y-%m-%d", then);
}
