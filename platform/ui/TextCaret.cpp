#include "platform/ui/TextCaret.h"

#include "platform/ui/EditableText.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

namespace {
constexpr double kCaretWidth = 2;
constexpr Color kCaretColor{0.26, 0.42, 0.95, 1};
}  // namespace

Rect caretRect(const Rect& line, std::string_view text, std::size_t caret, const Font& font, TextAlignment alignment) {
  auto& m = TextMeasurer::current();
  const double before = m.lineSize(utf16Prefix(text, caret), font).width;
  const double whole = m.lineSize(text, font).width;
  double x = line.x() + before;
  if (alignment == TextAlignment::Center)
    x += (line.width() - whole) / 2;
  else if (alignment == TextAlignment::Right)
    x += line.width() - whole;
  const double h = m.lineHeight(font);
  return {x, line.y() + (line.height() - h) / 2, kCaretWidth, h};
}

void drawCaret(GraphicsContext& g, const Rect& line, std::string_view text, std::size_t caret, const Font& font,
               TextAlignment alignment) {
  g.fillRect(caretRect(line, text, caret, font, alignment), kCaretColor);
}

}  // namespace platform::ui
