#pragma once

#include <cstddef>
#include <string_view>

#include "platform/ui/Graphics.h"

namespace platform::ui {

// The editing caret of one line of `text` laid into `line` (centred vertically, aligned as
// given), before the UTF-16 offset `caret`: its rectangle, and drawing it. Internal to the kit.
Rect caretRect(const Rect& line, std::string_view text, std::size_t caret, const Font& font, TextAlignment alignment);
void drawCaret(GraphicsContext& g, const Rect& line, std::string_view text, std::size_t caret, const Font& font,
               TextAlignment alignment);
// The selection's highlight behind the text between UTF-16 offsets `from` and `to`.
void drawSelection(GraphicsContext& g, const Rect& line, std::string_view text, std::size_t from, std::size_t to,
                   const Font& font, TextAlignment alignment);
// The UTF-16 offset (a code point boundary) whose caret lies nearest to `x`: where a click
// puts the caret.
std::size_t caretOffsetAt(const Rect& line, std::string_view text, double x, const Font& font, TextAlignment alignment);

}  // namespace platform::ui
