/*
 * Turns instants into local-time text and millisecond text into instants. The label function tests
 * elapsed seconds first and calendar days after that, so the order of its returns decides the
 * wording. The pattern formatter walks its pattern once, taking each run of equal letters as one
 * field. Both get their calendar fields from LocalTime.
 */
#include "foundation/DateAdditions.h"

#include <cstdio>
#include <ctime>

#include "foundation/StringFormatAdditions.h"

namespace {

tm LocalTime(std::chrono::system_clock::time_point t) {
  const time_t seconds = std::chrono::system_clock::to_time_t(t);
  tm local{};
  // The result goes into the caller's own struct, so concurrent calls do not share a static buffer
  // as they would with localtime.
  localtime_r(&seconds, &local);
  return local;
}

std::string Format(const char* format, const tm& t) {
  char text[32];
  // strftime returns 0 when the text does not fit, which gives an empty string.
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
    // The cast drops the fraction: 119 seconds give 1 and 3600 seconds give 60.
    snprintf(text, sizeof text, "%d分钟前", static_cast<int>(x / 60));
    return text;
  }
  const tm then = LocalTime(event);
  const tm today = LocalTime(now);
  // Both tests are needed: the day number alone would also match the same day of another month,
  // and less than 24 hours alone would also match yesterday evening.
  if (x < 86400 && then.tm_mday == today.tm_mday) return Format("%H:%M", then);

  tm midnight{};
  midnight.tm_year = today.tm_year;
  midnight.tm_mon = today.tm_mon;
  midnight.tm_mday = today.tm_mday;
  midnight.tm_isdst = -1;  // let the zone decide, as parsing a local text would
  const time_t midnightSeconds = mktime(&midnight);
  const double beforeMidnight =
      static_cast<double>(midnightSeconds) - std::chrono::duration<double>(event.time_since_epoch()).count();
  // Measured from today's midnight, not from now. At 10:00, an event 30 hours old lies 20 hours
  // before midnight and counts as yesterday; one 35 hours old lies 25 hours before it and gets a
  // date.
  if (beforeMidnight < 86400) return "昨天";

  if (then.tm_year == today.tm_year) return Format("%m-%d", then);
  return Format("%Y-%m-%d", then);
}

std::string stringFromDate(std::string_view pattern, std::chrono::system_clock::time_point date) {
  const tm t = LocalTime(date);
  const auto sinceEpoch = date.time_since_epoch();
  // floor goes to the earlier second even before 1970, so the remainder stays within 0 to 999: one
  // millisecond before the epoch gives 999, not -1.
  const long long millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                               sinceEpoch - std::chrono::floor<std::chrono::seconds>(sinceEpoch))
                               .count();
  auto number = [](long long value, size_t width) {
    std::string digits = std::to_string(value);
    // Pads only; a number wider than the run is never cut.
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return digits;
  };
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\'') {
      // This must be tested before quoted text is opened, or '' would read as an empty quotation
      // and print nothing.
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      // Quoted text; a doubled quote inside stands for one quote.
      for (++i; i < pattern.size(); ++i) {
        // A quotation that is never closed runs to the end of the pattern.
        if (pattern[i] != '\'') {
          out += pattern[i];
        } else if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
          out += '\'';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      continue;
    }
    size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    switch (c) {
      case 'y':
        // Only a run of exactly two shortens the year: for 2024, "yy" gives 24 while "y" and
        // "yyyy" give 2024.
        out += run == 2 ? number((t.tm_year + 1900) % 100, 2) : number(t.tm_year + 1900, run);
        break;
      case 'M':
        out += number(t.tm_mon + 1, run > 2 ? 2 : run);
        break;
      case 'd':
        out += number(t.tm_mday, run);
        break;
      case 'H':
        out += number(t.tm_hour, run);
        break;
      case 'h':
        out += number(t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, run);
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        break;
      case 'm':
        out += number(t.tm_min, run);
        break;
      case 's':
        out += number(t.tm_sec, run);
        break;
      case 'S': {
        std::string fraction = number(millis, 3);
        // The three digits are cut or extended on the right, as a fraction needs: 45 ms is "045",
        // so "S" gives 0, "SS" gives 04 and "SSSS" gives 0450.
        fraction.resize(run, '0');
        out += fraction;
        break;
      }
      case 'a':
        out += t.tm_hour < 12 ? "AM" : "PM";
        break;
      default:
        // Bytes of multi-byte UTF-8 characters match no case and land here; copied in order, they
        // stay intact.
        out.append(pattern.substr(i, run));
        break;
    }
    i += run;
  }
  return out;
}

std::string formatCurrentTime(std::string_view pattern) {
  return stringFromDate(pattern, std::chrono::system_clock::now());
}

std::chrono::system_clock::time_point millisecondStrDate(std::string_view milliseconds) {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(longLongValue(milliseconds)));
}
