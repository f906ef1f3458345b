/*
 * Draws the sentence of the success alert that names the user id and the coins bought.
 * attributedText joins the fixed and variable parts into coloured runs, textStyle says how they
 * wrap, and draw puts both together inside the view's bounds.
 */
#include "recharge/result/CoustomLabel.h"

#include "platform/graphics/GraphicsContext.h"

namespace ui = platform::ui;

// The id and coins are fixed at construction, as ready-made text.
CoustomLabel::CoustomLabel(std::string userID, std::string kuvConis, const ui::Rect& frame)
    : userID_(std::move(userID)), kuvConis_(std::move(kuvConis)) {
  setFrame(frame);
  setBackgroundColor(ui::Color::white());
}

ui::AttributedString CoustomLabel::attributedText() const {
  const ui::Font font = ui::Font::named("Helvetica", kFontSize);
  ui::AttributedString text;
  text.append("您本次为KuvKuv号[", font, kFixedColor);
  text.append(userID_, font, kValueColor);
  text.append("]成功充入", font, kFixedColor);
  text.append(kuvConis_, font, kValueColor);
  text.append("KuvKuv币", font, kFixedColor);
  return text;
}

ui::TextStyle CoustomLabel::textStyle() {
  ui::TextStyle style{.font = ui::Font::named("Helvetica", kFontSize), .color = kFixedColor};
  style.numberOfLines = 0;
  // Broken between words, as the system's text frames break: a number stays whole on its line.
  style.lineBreakMode = ui::LineBreakMode::WordWrap;
  style.centerVertically = false;
  return style;
}

void CoustomLabel::draw(ui::GraphicsContext& context, const ui::Rect& /*dirty*/) {
  // Starts at 0,0 because drawing uses the view's own coordinates, not its place in the parent.
  const ui::Rect box{0, 0, bounds().width(), bounds().height()};
  // Saved and restored around the clip so that it does not affect later drawing in the same
  // context.
  context.save();
  context.clipToRect(box);
  context.drawAttributedText(attributedText(), box, textStyle());
  context.restore();
}
