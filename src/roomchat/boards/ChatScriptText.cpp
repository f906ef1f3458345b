/*
 * Prepares values for a script by walking over their bytes, without shared state. Text is
 * rewritten, whereas an id is only accepted or refused and never altered.
 */
#include "roomchat/boards/ChatScriptText.h"

#include <array>
#include <cstdio>

#include "foundation/PercentEncoding.h"
#include "foundation/Utf8.h"

namespace chat_script {

namespace {

void appendUnicodeEscape(std::string& out, uint32_t codePoint) {
  // Room for the backslash, "u", four hex digits and the closing zero, seven in all. The largest
  // value passed in is 0x2029, so four digits are enough.
  std::array<char, 8> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "\\u%04X", static_cast<unsigned>(codePoint));
  out += buffer.data();
}

// The longest id an unquoted place takes: a 64-bit number has at most 20 digits.
constexpr size_t kMaxIdDigits = 20;

}  // namespace

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // Plain char may be signed; UTF-8 bytes from 0x80 up would then be negative and pass the "<
    // 0x20" test below.
    const auto c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\\':
        out += "\\\\";
        continue;
      case '\'':
        out += "\\'";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      appendUnicodeEscape(out, c);
      continue;
    }
    // U+0080–U+009F (C2 80–C2 9F) and U+2028 / U+2029 (E2 80 A8 / E2 80 A9).
    if (c == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        // After a C2 lead byte the second byte equals the code point: C2 85 is U+0085.
        appendUnicodeEscape(out, next);
        ++i;
        continue;
      }
    }
    if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80) {
      const auto last = static_cast<unsigned char>(text[i + 2]);
      if (last == 0xA8 || last == 0xA9) {
        // 0x2000 + 0xA8 - 0x80 is 0x2028.
        appendUnicodeEscape(out, 0x2000U + last - 0x80U);
        i += 2;
        continue;
      }
    }
    out += static_cast<char>(c);
  }
  return out;
}

std::string binary(uint64_t word) {
  std::string out;
  while (word != 0) {
    // The lowest bit is taken first, so each digit goes in front: 6 gives "0", "10", "110".
    out.insert(out.begin(), (word & 1U) != 0 ? '1' : '0');
    word >>= 1U;
  }
  return out;
}

std::string percentEscaped(std::string_view name) {
  if (!utf8::isValid(name)) return {};
  return percentEncodeComponent(name);
}

bool isDigits(std::string_view id) {
  // The length is limited, not the value, so twenty nines pass.
  if (id.empty() || id.size() > kMaxIdDigits) return false;
  for (const char c : id) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace chat_script
