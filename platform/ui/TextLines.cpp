/*
 * Wraps text once, in the constructor, then answers caret queries from the stored lines. units_
 * and bytes_ run in parallel, one entry per code point plus an end entry, and translate UTF-16
 * offsets into byte positions for measuring. text_ is only a view, so the caller's string must
 * outlive this object.
 */
#include "platform/ui/TextLines.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Utf8Text.h"

namespace platform::ui {

namespace {

// The range also covers kana and CJK punctuation, but not Hangul syllables.
bool isIdeograph(char32_t c) { return c >= 0x2E80 && c <= 0x9FFF; }

}  // namespace

TextLines::TextLines(std::string_view text, const Font& font, double width) : text_(text), font_(font) {
  std::vector<char32_t> points;
  std::size_t byte = 0, unit = 0;
  while (byte < text.size()) {
    char32_t c = 0;
    const std::size_t len = decodeUtf8At(text, byte, c);
    units_.push_back(unit);
    bytes_.push_back(byte);
    points.push_back(c);
    byte += len;
    unit += c > 0xFFFF ? 2 : 1;
  }
  units_.push_back(unit);
  bytes_.push_back(text.size());

  auto& measurer = TextMeasurer::current();
  const std::size_t count = points.size();
  std::size_t begin = 0;  // code point index of the line's start
  std::size_t i = 0;
  // The extra turn at count closes the last line, so lines_ is never empty: "" gives one empty
  // line, and "a\n" gives two lines.
  while (i <= count) {
    if (i == count || points[i] == '\n') {
      lines_.push_back({units_[begin], units_[i]});
      begin = i + 1;
      i = begin;
      continue;
    }
    const std::string_view candidate = text.substr(bytes_[begin], bytes_[i + 1] - bytes_[begin]);
    // A line keeps at least one character however narrow the width, which guarantees progress.
    // Spaces may hang past the edge.
    if (i > begin && points[i] != ' ' && measurer.lineSize(candidate, font).width > width) {
      std::size_t cut = i;
      // With room for four equal characters, "ab cd" overflows at 'd' and is cut at 3, leaving the
      // space on the first line.
      for (std::size_t k = i; k > begin; --k) {
        if (points[k - 1] == ' ' || isIdeograph(points[k - 1]) || isIdeograph(points[k])) {
          cut = k;
          break;
        }
      }
      lines_.push_back({units_[begin], units_[cut]});
      begin = cut;
      i = cut;
      continue;
    }
    ++i;
  }
}

std::size_t TextLines::lineOf(std::size_t offset) const {
  std::size_t line = 0;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].start <= offset) line = i;
  }
  return line;
}

// Offsets must not exceed the text's end; one inside a surrogate pair rounds up.
std::string_view TextLines::prefixBetween(std::size_t from, std::size_t to) const {
  const auto byteOf = [&](std::size_t unit) {
    const auto it = std::lower_bound(units_.begin(), units_.end(), unit);
    return bytes_[std::size_t(it - units_.begin())];
  };
  const std::size_t a = byteOf(from);
  return text_.substr(a, byteOf(to) - a);
}

double TextLines::xOn(std::size_t line, std::size_t offset) const {
  const TextLine& l = lines_[std::min(line, lines_.size() - 1)];
  return TextMeasurer::current().lineSize(prefixBetween(l.start, std::clamp(offset, l.start, l.end)), font_).width;
}

// Ties keep the earlier offset: with 10-point characters, x = 15 gives offset 1.
std::size_t TextLines::offsetAt(std::size_t line, double x) const {
  const TextLine& l = lines_[std::min(line, lines_.size() - 1)];
  std::size_t best = l.start;
  double bestDistance = std::abs(x);
  for (std::size_t unit : units_) {
    if (unit <= l.start || unit > l.end) continue;
    const double distance = std::abs(TextMeasurer::current().lineSize(prefixBetween(l.start, unit), font_).width - x);
    if (distance < bestDistance) {
      best = unit;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace platform::ui
