#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Small text helpers of the room sessions: numbers read the way the client reads numeric texts,
// GB18030 at the wire edge, and the session's trace line.
namespace session_text {

// Leading white space, an optional sign, then decimal digits; anything else ends the number.
// No digits gives 0; values beyond the type's range are clamped.
int32_t intValue(std::string_view text);
int64_t longLongValue(std::string_view text);

// UTF-8 to GB18030 bytes, cut at a character boundary to at most `maxBytes`. Text that cannot
// be converted gives no bytes.
std::string toWire(std::string_view utf8, size_t maxBytes);

// GB18030 bytes of a zero-terminated field to UTF-8; no text when they are not valid GB18030.
std::optional<std::string> fromWire(std::string_view gb18030);
// The same, reading a fixed field up to its terminator.
template <size_t N>
std::optional<std::string> fromWireField(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return fromWire(std::string_view(field, n));
}

// Removes every part that runs from a "<" to the next ">" (both included), as long as the
// first "<" comes before the first ">".
std::string removeMarkup(std::string text);

// One diagnostic line of the sessions. Callers never pass keys, passwords or tokens.
void logLine(const std::string& line);

}  // namespace session_text
