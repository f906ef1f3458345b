/*
 * Routes the free measuring functions to one process-wide measurer, which is made on first use and
 * can be swapped with install. ScriptedTextMeasurer is a measurer that needs no fonts: it looks a
 * text up in a table of given widths and otherwise adds up simple per-character widths, so its
 * results can be worked out by hand.
 */
#include "platform/graphics/TextMeasurer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/Utf8Text.h"

namespace platform::graphics {

namespace {

// Empty until current() or install() fills it.
std::shared_ptr<TextMeasurer>& installed() {
  static std::shared_ptr<TextMeasurer> measurer;
  return measurer;
}

}  // namespace

TextMeasurer& TextMeasurer::current() {
  auto& m = installed();
  if (!m) m = makeDefault();
  return *m;
}

// Returns the measurer it replaces so that the caller can put it back. That is null when none was
// in use yet, and installing null brings in a default one, so handing the result back works in
// either case.
std::shared_ptr<TextMeasurer> TextMeasurer::install(std::shared_ptr<TextMeasurer> measurer) {
  auto previous = std::move(installed());
  installed() = measurer ? std::move(measurer) : makeDefault();
  return previous;
}

Size measureLine(std::string_view text, const Font& font) { return TextMeasurer::current().lineSize(text, font); }

Size measureBounding(std::string_view text, const Font& font, double width) {
  return TextMeasurer::current().wrappedSize(text, font, width, LineBreakMode::WordWrap, 0);
}

Size measureConstrained(std::string_view text, const Font& font, Size constraint, LineBreakMode mode) {
  auto& m = TextMeasurer::current();
  const double lh = m.lineHeight(font);
  // The tiny addend keeps rounding from losing a line when the height is an exact multiple. With
  // 20-point lines a height of 50 allows 2 lines, and a height of 10 still allows 1.
  const int maxLines = lh > 0 ? std::max(1, int(std::floor(constraint.height / lh + 1e-9))) : 0;
  const LineBreakMode wrap = mode == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap;
  return m.wrappedSize(text, font, constraint.width, wrap, maxLines);
}

// ---- ScriptedTextMeasurer ----------------------------------------------------------------------

double ScriptedTextMeasurer::charWidth(char32_t c, const Font& font) const {
  // At 10 points "a中" measures 5 + 10 = 15.
  return c < 0x80 ? font.pointSize() / 2 : font.pointSize();
}

Size ScriptedTextMeasurer::lineSize(std::string_view text, const Font& font) {
  if (text.empty()) return {};
  if (auto it = widths_.find(text); it != widths_.end()) return {it->second, lineHeight(font)};
  double w = 0;
  for (char32_t c : decodeUtf8(text)) w += charWidth(c, font);
  return {w, lineHeight(font)};
}

Size ScriptedTextMeasurer::wrappedSize(std::string_view text, const Font& font, double width, LineBreakMode mode,
                                       int maxLines) {
  if (text.empty()) return {};
  // For example, a scripted width of 250 in a width of 100 takes 3 lines and reports 100.
  if (auto it = widths_.find(text); it != widths_.end()) {
    // A scripted width wraps into as many full lines as it needs.
    int lines = it->second <= width || width <= 0 ? 1 : int(std::ceil(it->second / width));
    if (maxLines > 0) lines = std::min(lines, maxLines);
    return {std::min(it->second, width), lines * lineHeight(font)};
  }
  const std::u32string chars = decodeUtf8(text);
  std::vector<double> lineWidths;
  std::size_t i = 0;
  while (i < chars.size()) {
    double w = 0;
    std::size_t j = i;
    std::size_t lastSpace = std::u32string::npos;
    while (j < chars.size() && chars[j] != U'\n') {
      const double cw = charWidth(chars[j], font);
      // A line takes at least one character however narrow the width, or the outer loop would
      // never advance.
      if (w + cw > width && j > i) break;
      if (chars[j] == U' ') lastSpace = j;
      w += cw;
      ++j;
    }
    std::size_t next = j;
    // At 10 points and width 20, "ab cd" overflows at "d"; the line goes back to the space and
    // measures 10, and "cd" starts the next one. Without a space after the line's first character,
    // the break stays at the character that overflowed.
    if (j < chars.size() && chars[j] != U'\n' && mode == LineBreakMode::WordWrap && lastSpace != std::u32string::npos &&
        lastSpace > i) {
      // Break after the last space; the space itself hangs at the line's end.
      next = lastSpace + 1;
      w = 0;
      for (std::size_t k = i; k < lastSpace; ++k) w += charWidth(chars[k], font);
    }
    lineWidths.push_back(w);
    i = next;
    // The line break that ended this line is consumed here, so it does not produce an extra empty
    // line, except at the very end: "a\n" counts as two lines.
    if (i < chars.size() && chars[i] == U'\n') {
      ++i;
      if (i == chars.size()) lineWidths.push_back(0);  // a final line break opens an empty line
    }
  }
  if (maxLines > 0 && int(lineWidths.size()) > maxLines) lineWidths.resize(std::size_t(maxLines));
  const double widest = lineWidths.empty() ? 0 : *std::max_element(lineWidths.begin(), lineWidths.end());
  return {widest, double(lineWidths.size()) * lineHeight(font)};
}

Size ScriptedTextMeasurer::attributedSize(const AttributedString& text, const Font& base, double width) {
  // Runs laid end to end on one line; wrapping takes the tallest font's line height.
  double w = 0, lh = 0;
  for (const auto& r : text.runs()) {
    const Font f = r.font.value_or(base);
    w += lineSize(r.text, f).width;
    lh = std::max(lh, lineHeight(f));
  }
  if (width <= 0 || w <= width) return {w, text.empty() ? 0 : lh};
  // Words are ignored: runs totalling 250 in a width of 100 count as 3 lines.
  const double lines = std::ceil(w / width);
  return {width, lines * lh};
}

}  // namespace platform::graphics
