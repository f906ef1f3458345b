#include "foundation/TerminalText.h"

#include "foundation/Utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr std::string_view kFacePrefix = "[emid:";
constexpr std::string_view kCutMark = "...";

bool isDropped(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||  // C0, DEL, C1
         c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Marks that belong to the character before them.
bool extendsPrevious(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x3099 ||
         c == 0x309A || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
         (c >= 0xE0100 && c <= 0xE01EF) || c == kZeroWidthJoiner;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The length of a face code at the head of `text` ("[emid:" digits "]"), or 0.
size_t faceCodeLength(std::string_view text) {
  if (text.substr(0, kFacePrefix.size()) != kFacePrefix) return 0;
  size_t i = kFacePrefix.size();
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i > kFacePrefix.size() && i < text.size() && text[i] == ']' ? i + 1 : 0;
}

}  // namespace

std::string terminalLine(std::string_view text, size_t maxBytes) {
  // The clean text first, then whole characters as long as they fit.
  std::string clean;
  clean.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const size_t length = utf8::decodeOne(text, i, c);
    i += length == 0 ? 1 : length;
    if (length == 0) c = kReplacement;
    if (!isDropped(c)) append(clean, c);
  }
  std::string out;
  for (size_t i = 0; i < clean.size();) {
    // One character as seen: a face code, or a code point with the marks that extend it (a
    // joiner takes the code point after it along).
    size_t end = i + faceCodeLength(std::string_view(clean).substr(i));
    if (end == i) {
      char32_t c = 0;
      end = i + utf8::decodeOne(clean, i, c);
      bool joined = false;
      while (end < clean.size()) {
        char32_t next = 0;
        const size_t length = utf8::decodeOne(clean, end, next);
        if (!joined && !extendsPrevious(next)) break;
        joined = next == kZeroWidthJoiner;
        end += length;
      }
    }
    if (end > maxBytes) return out + std::string(kCutMark);
    out.append(clean, i, end - i);
    i = end;
  }
  return out;
}
