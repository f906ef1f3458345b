#include "screens/QVAttributedLabel.h"

#include "platform/ui/Graphics.h"

namespace ui = platform::ui;

void QVAttributedLabel::draw(ui::GraphicsContext& context, const ui::Rect& dirty) {
  Label::draw(context, dirty);
  if (attributedString_.empty()) return;
  // One frame for the whole text in the bounds, from the top, as many lines as fit.
  ui::TextStyle style;
  style.font = font();
  style.color = textColor();
  style.alignment = ui::TextAlignment::Left;
  style.lineBreakMode = ui::LineBreakMode::WordWrap;
  style.numberOfLines = 0;
  style.centerVertically = false;
  context.drawAttributedText(attributedString_, bounds(), style);
}
