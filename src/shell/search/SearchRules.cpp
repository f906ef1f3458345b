/*
 * Trims, searches and colours text as UTF-8 bytes. Offsets are byte offsets throughout, whereas
 * the length limit counts UTF-16 units.
 */
#include "shell/search/SearchRules.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/EditableText.h"

namespace SearchRules {

namespace {

// Maps byte for byte, so an offset found in the lowered copy also holds for the original. Taking
// unsigned char keeps std::tolower defined for bytes above 127.
std::string asciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The length of white space starting at `at` (ASCII blanks or U+3000), 0 for none.
std::size_t blankAt(const std::string& text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (std::isspace(static_cast<unsigned char>(text[at]))) return 1;
  if (text.compare(at, 3, "\xE3\x80\x80") == 0) return 3;
  return 0;
}

}  // namespace

bool fitsLength(const std::string& text) { return platform::ui::utf16Length(text) <= kMaxKeywordLength; }

// The end never moves below the start, so blanks alone give an empty string. Example: U+3000, a
// space, "ab" and a space make 7 bytes; start becomes 4, end becomes 6, and "ab" is left.
std::string trimmed(const std::string& text) {
  std::size_t start = 0;
  while (std::size_t n = blankAt(text, start)) start += n;
  std::size_t end = text.size();
  while (end > start) {
    if (std::isspace(static_cast<unsigned char>(text[end - 1]))) {
      --end;
    } else if (end - start >= 3 && text.compare(end - 3, 3, "\xE3\x80\x80") == 0) {
      end -= 3;
    } else {
      break;
    }
  }
  return text.substr(start, end - start);
}

std::optional<Range> keywordRange(const std::string& text, const std::string& keyword) {
  // find() would report an empty keyword as a match at 0.
  if (keyword.empty()) return std::nullopt;
  // Both sides are lowered: "room" in "MyROOM" gives start 2, length 4.
  const auto at = asciiLower(text).find(asciiLower(keyword));
  if (at == std::string::npos) return std::nullopt;
  return Range{at, keyword.size()};
}

platform::graphics::AttributedString highlighted(const std::string& text, const std::string& keyword, double fontSize) {
  platform::graphics::AttributedString out;
  out.append(text, platform::graphics::Font::systemFont(fontSize), kTextColour);
  if (const auto range = keywordRange(text, keyword)) out.setColor(range->start, range->length, kKeywordColour);
  return out;
}

}  // namespace SearchRules
