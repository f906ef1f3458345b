#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"

// The search screen's rules: the keyword's length limit, trimming, and where the keyword is
// coloured in a result. Pure functions.
namespace SearchRules {

// A keyword holds at most 20 UTF-16 units.
inline constexpr std::size_t kMaxKeywordLength = 20;

bool fitsLength(const std::string& text);
// `text` without white space (ASCII and the ideographic space) at both ends.
std::string trimmed(const std::string& text);

// The byte range of the first occurrence of `keyword` in `text`, ASCII letters compared without
// case; none for an empty keyword or no match.
struct Range {
  std::size_t start;
  std::size_t length;
};
std::optional<Range> keywordRange(const std::string& text, const std::string& keyword);

// A result line: the whole text in dark grey in the system font of `fontSize`, the keyword's
// first occurrence in pink.
platform::graphics::AttributedString highlighted(const std::string& text, const std::string& keyword, double fontSize);
inline constexpr platform::graphics::Color kTextColour = platform::graphics::Color::rgb255(51, 51, 51);
inline constexpr platform::graphics::Color kKeywordColour = platform::graphics::Color::rgb255(255, 51, 151);

}  // namespace SearchRules
