/*
 * Escapes text byte by byte in one pass, copying the characters the caller keeps and writing the
 * others as three characters.
 */
#include "foundation/PercentEncoding.h"

namespace {

bool IsAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::string percentEncode(std::string_view text, std::string_view keptPunctuation, ExistingEscapes existing) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Only the "%" is decided here; its two digits pass as alphanumerics on the next rounds. With
    // kKeep, "%2F%" becomes "%2F%25", since the last "%" has no digits after it.
    const bool madeEscape = existing == ExistingEscapes::kKeep && c == '%' && i + 2 < text.size() &&
                            IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]);
    if (madeEscape || IsAsciiAlnum(c) ||
        (c != 0 && keptPunctuation.find(static_cast<char>(c)) != std::string_view::npos)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string percentEncodeComponent(std::string_view text) { return percentEncode(text, "-._~"); }
