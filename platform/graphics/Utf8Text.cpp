/*
 * Decodes UTF-8 one code point at a time: decodeUtf8 advances by the byte count that decodeUtf8At
 * returns, which is at least one, so the loop ends on any input.
 */
#include "platform/graphics/Utf8Text.h"

namespace platform::graphics {

std::size_t decodeUtf8At(std::string_view s, std::size_t i, char32_t& cp) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // E2 82 AC: the top four bits of E2 are 14, so two bytes follow and the value is U+20AC.
  const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  char32_t value = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  bool ok = extra >= 0;
  for (int k = 1; ok && k <= extra; ++k) {
    if (i + std::size_t(k) >= s.size()) {
      ok = false;
      break;
    }
    const unsigned char cc = static_cast<unsigned char>(s[i + std::size_t(k)]);
    if ((cc & 0xC0) != 0x80)
      ok = false;
    else
      value = (value << 6) | (cc & 0x3F);
  }
  if (!ok) {
    cp = U'\uFFFD';
    // Only one byte is skipped, so a character right after a cut sequence is still read.
    return 1;
  }
  cp = value;
  return std::size_t(extra) + 1;
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = 0;
    i += decodeUtf8At(s, i, cp);
    out.push_back(cp);
  }
  return out;
}

}  // namespace platform::graphics
