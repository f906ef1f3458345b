#pragma once

#include <cstddef>
#include <string_view>

// Walking UTF-8 text by code point, for the helpers that count characters the
// way UTF-16 platforms did. Internal to the foundation.
namespace utf8 {

// Decodes the character at text[i] into c and answers its byte length, or 0
// for a malformed sequence (bad lead or continuation bytes, cut off, overlong,
// a surrogate or a value past U+10FFFF).
inline size_t decodeOne(std::string_view text, size_t i, char32_t& c) {
  const unsigned char b0 = static_cast<unsigned char>(text[i]);
  size_t len = 0;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF)) {
    return 0;
  }
  return len;
}

// Calls f(code point) for each character; a malformed byte counts as U+FFFD.
template <typename F>
void forEachCodePoint(std::string_view text, F&& f) {
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t len = decodeOne(text, i, c);
    f(len == 0 ? char32_t{0xFFFD} : c);
    i += len == 0 ? 1 : len;
  }
}

// White space as the platform's character sets have it: Unicode's space
// separators and the tab; line ends (LF, VT, FF, CR, NEL, U+2028, U+2029) apart.
inline bool isWhiteSpace(char32_t c) {
  return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}
inline bool isLineEnd(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }
inline bool isWhiteSpaceOrLineEnd(char32_t c) { return isWhiteSpace(c) || isLineEnd(c); }

inline bool isValid(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t len = decodeOne(text, i, c);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

}  // namespace utf8
