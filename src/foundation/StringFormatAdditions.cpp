/*
 * Turns durations and byte counts into display text, and reads text back into numbers, substrings
 * or yes/no answers. Nothing here keeps state: each function works on its arguments alone, and the
 * parsers walk the text with an index that moves only forward. Failure is told by value rather
 * than thrown, so a 0 from the time or integer parser can mean a real zero or unreadable text.
 */
#include "foundation/StringFormatAdditions.h"

#include <climits>
#include <cstdio>

#include "foundation/CLocaleNumbers.h"
#include "foundation/StringAdditions.h"
#include "foundation/Utf8.h"

namespace {

// The result must stay below 64 bytes: snprintf returns the full length even when it cuts, and
// that length sizes the copy. A formatting error gives the empty text.
std::string Printf(const char* format, auto... args) {
  char text[64];
  const int n = snprintf(text, sizeof text, format, args...);
  return std::string(text, n < 0 ? 0 : static_cast<size_t>(n));
}

// Reads up to `width` digits (at least one) at text[i]; -1 when there are none.
int Digits(std::string_view text, size_t& i, int width) {
  // Leaves i on the first unread character. The caller's small width also keeps this sum from
  // overflowing an int.
  int value = 0;
  int count = 0;
  while (i < text.size() && count < width && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i, ++count;
  }
  return count == 0 ? -1 : value;
}

}  // namespace

std::string stringFromTime(long long seconds) {
  if (seconds < 0) seconds = 0;
  // Hours are not wrapped into days: 3725 gives "01:02:05" and 90000 gives "25:00:00".
  return Printf("%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string trimHourStringFromTime(long long seconds) {
  if (seconds < 0) seconds = 0;
  if (seconds / 3600 == 0) return Printf("%02lld:%02lld", seconds / 60 % 60, seconds % 60);
  return stringFromTime(seconds);
}

std::string stringWithFormatedFileSize(long long bytes) {
  if (bytes < 1024) return Printf("%lldb", bytes);
  // A "." in any locale, as everywhere numbers become text.
  if (bytes >= 1048576) return clocale::fixed(static_cast<double>(bytes) / 1048576.0, 2) + "M";
  // The division is on integers, before the cast, so the remainder is lost: 1536 bytes give
  // "1.0kb", not 1.5.
  return clocale::fixed(static_cast<double>(bytes / 1024), 1) + "kb";
}

long long secondsValue(std::string_view text) {
  // Two or three fields of one or two digits, each in its clock range.
  int fields[3];
  int count = 0;
  size_t i = 0;
  while (count < 3) {
    // A third digit is left unread and then fails the colon test, so "123:00" gives 0.
    const int v = Digits(text, i, 2);
    if (v < 0) return 0;
    fields[count++] = v;
    if (i == text.size()) break;
    if (text[i] != ':') return 0;
    ++i;
  }
  if (i != text.size() || count < 2) return 0;
  // With two fields the first is minutes, not hours: "12:30" is 12 * 60 + 30 = 750.
  if (count == 2) {
    if (fields[0] > 59 || fields[1] > 59) return 0;
    return fields[0] * 60LL + fields[1];
  }
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return 0;
  return fields[0] * 3600LL + fields[1] * 60LL + fields[2];
}

std::string stringWithObject(const nlohmann::json* value, std::string_view originalString) {
  std::string text = stringWithObject(value);
  // A list or an object also reads as empty and takes the fallback; a false reads as "0" and does
  // not.
  return text.empty() ? std::string(originalString) : text;
}

std::optional<std::string> subStringBetweenLeftStr(std::string_view text, std::string_view left,
                                                   std::string_view right) {
  size_t from = 0;
  // An empty or absent left mark keeps the start at 0. The right mark is searched from here on, so
  // one standing before the left mark is ignored: "x]a[b]" between "[" and "]" gives "b".
  if (const size_t at = text.find(left); !left.empty() && at != std::string_view::npos) from = at + left.size();
  size_t to = text.size();
  if (const size_t at = text.find(right, from); !right.empty() && at != std::string_view::npos) to = at;
  if (to <= from) return std::nullopt;
  return std::string(text.substr(from, to - from));
}

std::optional<std::string> trimmedString(std::string_view text) {
  // Byte offsets of the first and past-the-last characters that are not blank.
  size_t first = std::string_view::npos;
  size_t last = 0;
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    size_t len = utf8::decodeOne(text, i, c);
    // A malformed byte is stepped over singly as U+FFFD, which is not blank. The loop thus always
    // advances, and such bytes are kept at either end.
    if (len == 0) len = 1, c = 0xFFFD;
    if (!utf8::isWhiteSpaceOrLineEnd(c)) {
      if (first == std::string_view::npos) first = i;
      // Moves with each non-blank character, so inner blanks survive: " a b " ends with first 1
      // and last 4, giving "a b".
      last = i + len;
    }
    i += len;
  }
  if (first == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(first, last - first));
}

bool isWhitespaceAndNewlines(std::string_view text) {
  bool blank = true;
  utf8::forEachCodePoint(text, [&](char32_t c) { blank = blank && utf8::isWhiteSpaceOrLineEnd(c); });
  return blank;
}

bool isEmptyOrWhitespace(std::string_view text) {
  bool blank = true;
  utf8::forEachCodePoint(text, [&](char32_t c) { blank = blank && utf8::isWhiteSpace(c); });
  return blank;
}

long long longLongValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned long long value = 0;
  bool overflow = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Tested before multiplying, since unsigned arithmetic would wrap silently. After
    // 1844674407370955161 a digit 5 still fits, a 6 does not.
    if (value > (ULLONG_MAX - digit) / 10) {
      overflow = true;
      break;
    }
    value = value * 10 + digit;
  }
  if (negative) {
    // The negative range reaches one further than the positive. A magnitude of 9223372036854775808
    // is still exact here, and negating it as unsigned avoids signed overflow.
    return overflow || value > static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN
                                                                              : static_cast<long long>(0 - value);
  }
  return overflow || value > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(value);
}

bool isNmuberString(std::string_view text) {
  const long long n = longLongValue(text);
  // 18999999998 is the last number accepted. Text after the leading digits has no effect, because
  // longLongValue stops there.
  return n >= 13000000001LL && n < 13000000001LL + 5999999998LL;
}

bool isEmailString(std::string_view text) { return text.find('@') != std::string_view::npos; }
