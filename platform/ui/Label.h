#pragma once

#include <optional>
#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

namespace platform::ui {

// Read-only text: one font and colour, or attributed runs. The text block is centred
// vertically in the bounds. Touches pass through unless interaction is turned on.
class Label : public View {
 public:
  Label();
  explicit Label(const Rect& frame);
  std::string className() const override { return "UILabel"; }

  const std::string& text() const { return text_; }
  // Plain text replaces attributed text.
  void setText(std::string text);
  // Attributed text; text() then reads its characters.
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  void setAttributedText(std::optional<AttributedString> text);

  const Font& font() const { return font_; }
  void setFont(Font font);
  Color textColor() const { return textColor_; }
  void setTextColor(Color color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  // 0: as many lines as the height holds.
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int lines);
  LineBreakMode lineBreakMode() const { return breakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  std::optional<Color> highlightedTextColor() const { return highlightedColor_; }
  void setHighlightedTextColor(std::optional<Color> color);

  // The text's size within `size` (its width wraps when more than one line is allowed).
  Size sizeThatFits(Size size) const override;
  void draw(GraphicsContext& context, const Rect& dirty) override;

 private:
  std::string text_;
  std::optional<AttributedString> attributed_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  int lines_ = 1;
  LineBreakMode breakMode_ = LineBreakMode::TruncateTail;
  bool highlighted_ = false;
  std::optional<Color> highlightedColor_;
};

}  // namespace platform::ui
