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

}  // namespace platform::ui
