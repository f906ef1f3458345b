/*
 * Turns UTF-16 offsets in one line of text into caret positions and back by measuring the text
 * with the current TextMeasurer. caretRect() is the base: the drawn caret, the selection's edges
 * and the search for the offset nearest to a point take their x from it, so they agree whatever
 * the alignment.
 */
#include "platform/ui/TextCaret.h"

#include <cmath>

#include "platform/graphics/Utf8Text.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

namespace {
constexpr double kCaretWidth = 2;
constexpr Color kCaretColor{0.26, 0.42, 0.95, 1};
// The light blue desktop fields mark selected text with.
constexpr Color kSelectionColor{0.67, 0.80, 0.98, 1};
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

void drawSelection(GraphicsContext& g, const Rect& line, std::string_view text, std::size_t from, std::size_t to,
                   const Font& font, TextAlignment alignment) {
  if (to <= from) return;
  const Rect a = caretRect(line, text, from, font, alignment);
  const Rect b = caretRect(line, text, to, font, alignment);
  g.fillRect({a.x(), a.y(), b.x() - a.x(), a.height()}, kSelectionColor);
}

std::size_t caretOffsetAt(const Rect& line, std::string_view text, double x, const Font& font,
                          TextAlignment alignment) {
  std::size_t best = 0;
  double bestDistance = std::abs(caretRect(line, text, 0, font, alignment).x() - x);
  std::size_t unit = 0;
  for (char32_t c : graphics::decodeUtf8(text)) {
    // Code points above 0xFFFF take two UTF-16 units, so the offset steps over the middle of a
    // surrogate pair.
    unit += c > 0xFFFF ? 2 : 1;
    const double distance = std::abs(caretRect(line, text, unit, font, alignment).x() - x);
    // On a tie the earlier offset stays; empty text gives 0.
    if (distance < bestDistance) {
      best = unit;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace platform::ui
