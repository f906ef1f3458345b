#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/ui/Graphics.h"

namespace platform::ui {

// One line of wrapped text: UTF-16 offsets into the whole text, the line break left out.
struct TextLine {
  std::size_t start = 0;
  std::size_t end = 0;
};

// The lines of `text` wrapped at `width` as a text view draws it (word wrap): a line break
// ends a line; a line too wide breaks after its last space, or between ideographs, else before
// the character that does not fit. Measured with the installed measurer. Internal to the kit.
class TextLines {
 public:
  TextLines(std::string_view text, const Font& font, double width);

  const std::vector<TextLine>& lines() const { return lines_; }
  // The line a caret at `offset` shows on (at a soft break: the next line's start).
  std::size_t lineOf(std::size_t offset) const;
  // The left edge of a caret at `offset` on line `line` (clamped to the line), from the line's
  // left (points).
  double xOn(std::size_t line, std::size_t offset) const;
  // The offset nearest to `x` on line `line`.
  std::size_t offsetAt(std::size_t line, double x) const;

 private:
  std::string_view prefixBetween(std::size_t from, std::size_t to) const;

  std::string_view text_;
  Font font_;
  std::vector<TextLine> lines_;
  // Each code point's UTF-16 offset and byte offset, plus the end.
  std::vector<std::size_t> units_;
  std::vector<std::size_t> bytes_;
};

}  // namespace platform::ui
