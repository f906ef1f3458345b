/*
 * Turns two HTTP header values into numbers without consulting any locale. maxAgeSeconds walks a
 * comma-separated directive list, and imfFixdateSeconds checks a fixed layout before converting
 * its fields through daysFromCivil. Both share the small ASCII helpers, keep no state and answer
 * nullopt for text they do not accept.
 */
#include "dataservice/HttpFreshness.h"

#include <array>
#include <cstdint>

namespace httpfreshness {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

// Exactly `width` digits at `pos`.
std::optional<int> digits(std::string_view s, size_t pos, size_t width) {
  if (pos + width > s.size()) return std::nullopt;
  int value = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (!isDigit(s[i])) return std::nullopt;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months of the previous year, which puts the leap day at the end
  // of the counted year.
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // belongs to era -1.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day within a year that starts on 1 March: 6 November gives (153 * 8 + 2) / 5 + 6 - 1 = 250.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 moves day zero from 0000-03-01 to 1970-01-01. For
  // 1994-11-06: 4 * 146097 + 144155 - 719468 = 9075.
  return era * 146097 + doe - 719468;
}

}  // namespace

std::optional<double> maxAgeSeconds(std::string_view cacheControl) {
  while (!cacheControl.empty()) {
    const size_t comma = cacheControl.find(',');
    std::string_view directive = trimmed(cacheControl.substr(0, comma));
    cacheControl = comma == std::string_view::npos ? std::string_view() : cacheControl.substr(comma + 1);
    const size_t eq = directive.find('=');
    // The whole name is compared, so "s-maxage=60" does not match, and a directive without "=" is
    // skipped.
    if (eq == std::string_view::npos || !equalsIgnoringCase(trimmed(directive.substr(0, eq)), "max-age")) continue;
    std::string_view value = trimmed(directive.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // The first max-age decides: if its value is unusable, later directives are not tried.
    if (value.empty()) return std::nullopt;
    double seconds = 0;
    for (char c : value) {
      if (!isDigit(c)) return std::nullopt;
      seconds = seconds * 10 + (c - '0');
      // Capping inside the loop keeps a very long run of digits from growing to infinity; once
      // reached, the cap holds whatever digits follow.
      if (seconds > kMaxAgeCapSeconds) seconds = kMaxAgeCapSeconds;
    }
    return seconds;
  }
  return std::nullopt;
}

std::optional<double> imfFixdateSeconds(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters at fixed places.
  static constexpr std::array<std::string_view, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  text = trimmed(text);
  // The length test must come first, since the fixed indexes and substr(25) rely on 29 characters.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' || text[16] != ' ' ||
      text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT") {
    return std::nullopt;
  }
  bool dayKnown = false;
  for (auto day : kDays) dayKnown = dayKnown || text.substr(0, 3) == day;
  int month = 0;
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (text.substr(8, 3) == kMonths[i]) month = static_cast<int>(i) + 1;
  }
  const auto day = digits(text, 5, 2);
  const auto year = digits(text, 12, 4);
  const auto hour = digits(text, 17, 2);
  const auto minute = digits(text, 20, 2);
  const auto second = digits(text, 23, 2);
  if (!dayKnown || month == 0 || !day || !year || !hour || !minute || !second) return std::nullopt;
  // Second 60 admits a leap second, which comes out equal to the first second of the next minute.
  if (*day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  const int64_t days = daysFromCivil(*year, month, *day);
  // The 64-bit day count keeps dates after 2038 from overflowing: 9075 days and 08:49:37 give
  // 784111777.
  return static_cast<double>(days * 86400 + *hour * 3600 + *minute * 60 + *second);
}

}  // namespace httpfreshness
