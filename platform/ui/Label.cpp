/*
 * Holds one text, plain or attributed, together with its style, and passes both to the text
 * measurer for sizing and to the graphics context for drawing. Nothing measured is cached:
 * sizeThatFits() and draw() work from the current fields, and each setter asks for a redraw.
 * Attributed text takes precedence in both.
 */
#include "platform/ui/Label.h"

#include <cmath>
#include <limits>

#include "platform/ui/Graphics.h"

namespace platform::ui {

Label::Label() : Label(Rect{}) {}

Label::Label(const Rect& frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  attributed_.reset();
  setNeedsDisplay();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  // Read from the member because the parameter has been moved from; nullopt leaves the label
  // empty.
  text_ = attributed_ ? attributed_->text() : std::string();
  setNeedsDisplay();
}

void Label::setFont(Font font) {
  font_ = std::move(font);
  setNeedsDisplay();
}

void Label::setTextColor(Color color) {
  textColor_ = color;
  setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
  lines_ = std::max(0, lines);
  setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  breakMode_ = mode;
  setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
  highlightedColor_ = color;
  setNeedsDisplay();
}

Size Label::sizeThatFits(Size size) const {
  auto& m = TextMeasurer::current();
  if (attributed_) return m.attributedSize(*attributed_, font_, lines_ == 1 ? 0 : size.width);
  if (lines_ == 1) return m.lineSize(text_, font_);
  // A width of 0 or less means no limit. Wrapping is measured by words whatever breakMode_ says,
  // and size.height plays no part.
  const double width = size.width > 0 ? size.width : std::numeric_limits<double>::max();
  return m.wrappedSize(text_, font_, width, LineBreakMode::WordWrap, lines_);
}

void Label::draw(GraphicsContext& g, const Rect&) {
  TextStyle style;
  style.font = font_;
  // Without a highlighted colour, a highlighted label keeps textColor_.
  style.color = highlighted_ && highlightedColor_ ? *highlightedColor_ : textColor_;
  style.alignment = alignment_;
  style.lineBreakMode = breakMode_;
  style.numberOfLines = lines_;
  const Rect b = bounds();
  if (attributed_)
    g.drawAttributedText(*attributed_, b, style);
  else
    g.drawText(text_, b, style);
}

}  // namespace platform::ui
