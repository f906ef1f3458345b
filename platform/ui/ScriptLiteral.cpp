/*
 * Turns text and ids into pieces of script source. Text is decoded to code points, each one is
 * replaced, escaped or encoded again as UTF-8, and the result is put in quotes. Ids are only
 * checked character by character, then copied or refused.
 */
#include "platform/ui/ScriptLiteral.h"

#include "platform/graphics/Utf8Text.h"

namespace platform::ui {

namespace {

// The lead byte marks the length and each later byte carries six bits: U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// \uXXXX for a code point of the basic plane (every one escaped here is).
void appendEscape(std::string& out, char32_t cp) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(cp >> shift) & 0xF]);
}

// Code points that are not characters of UTF-8 text (surrogates, beyond U+10FFFF).
bool isInvalidScalar(char32_t cp) { return (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF; }

}  // namespace

std::string quotedScriptString(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  char32_t previous = 0;
  for (char32_t cp : decodeUtf8(text)) {
    // Replaced before the tests below, so appendUtf8 only gets values that fit its four forms.
    if (isInvalidScalar(cp)) cp = U'\uFFFD';
    if (cp == U'"' || cp == U'\\') {
      out.push_back('\\');
      out.push_back(char(cp));
    } else if (cp == U'/' && previous == U'<') {
      // A slash anywhere else stays plain: "a/b" is unchanged.
      out += "\\/";
    } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
      appendEscape(out, cp);
    } else {
      appendUtf8(out, cp);
    }
    previous = cp;
  }
  out.push_back('"');
  return out;
}

std::optional<std::string> unquotedScriptId(std::string_view id) {
  // 15 digits always fit a double exactly (2^53 has 16).
  constexpr std::size_t kMaxDigits = 15;
  // Checking the length first bounds the digit loop below.
  if (id.empty() || id.size() > kMaxDigits) return std::nullopt;
  for (char c : id) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  return std::string(id);
}

}  // namespace platform::ui
