/*
 * Text helpers for the room sessions: number parsing and GB18030 conversion are handed to the
 * foundation functions, and the code here adds the limits around them. Outgoing text is converted
 * first and cut afterwards, because the byte limit counts GB18030 bytes.
 */
#include "signalling/SessionText.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "foundation/CDebugTrace.h"
#include "foundation/GB18030.h"
#include "foundation/StringFormatAdditions.h"

namespace session_text {

namespace {

// Length of the GB18030 character that starts at `p`, or 0 when the bytes are not one.
size_t charLength(std::string_view bytes, size_t p) {
  // A second byte of 0x30 to 0x39 marks a four-byte character, so 0x81 0x30 needs two more bytes
  // in range or the result is 0.
  const auto b0 = static_cast<unsigned char>(bytes[p]);
  if (b0 < 0x80) return 1;
  if (b0 < 0x81 || b0 > 0xFE || p + 1 >= bytes.size()) return 0;
  const auto b1 = static_cast<unsigned char>(bytes[p + 1]);
  if (b1 >= 0x30 && b1 <= 0x39) return p + 3 < bytes.size() ? 4 : 0;
  return 2;
}

}  // namespace

int32_t intValue(std::string_view text) {
  const long long value = ::longLongValue(text);
  // Parsed at 64 bits and then clamped, so "3000000000" gives 2147483647 instead of wrapping to a
  // negative number.
  return static_cast<int32_t>(
      std::clamp<long long>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int64_t longLongValue(std::string_view text) { return ::longLongValue(text); }

std::string toWire(std::string_view utf8, size_t maxBytes) {
  const std::optional<std::string> gb = UTF8ToGB18030(utf8);
  if (!gb) return {};
  size_t end = 0;
  while (end < gb->size()) {
    const size_t n = charLength(*gb, end);
    // With maxBytes 5 and three two-byte characters, end stops at 4.
    if (n == 0 || end + n > maxBytes) break;
    end += n;
  }
  return gb->substr(0, end);
}

std::optional<std::string> fromWire(std::string_view gb18030) { return GB18030ToUTF8(gb18030); }

std::string removeMarkup(std::string text) {
  // "a<b>c" loses positions 1 to 3 and becomes "ac"; the search then restarts from the beginning.
  for (;;) {
    const size_t open = text.find('<');
    const size_t close = text.find('>');
    if (open == std::string::npos || close == std::string::npos || open > close) return text;
    text.erase(open, close - open + 1);
  }
}

void logLine(const std::string& line) {
  if (CDebugTrace::CanTrace(3)) CDebugTrace::EndTrace(CDebugTrace::BeginTrace(3, __FILE__, __LINE__) << line << "\n");
}

}  // namespace session_text
