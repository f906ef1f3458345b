#pragma once

#include <memory>

#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"

// A label that draws an attributed text over its own plain text, laid out from the top of its
// bounds and wrapped at their width (search result rows with the searched word highlighted).
// Main thread only.
class QVAttributedLabel : public platform::ui::Label {
 public:
  using platform::ui::Label::Label;
  std::string className() const override { return "QVAttributedLabel"; }

  // Stores the text without asking for a redraw: owners set it before the label is first shown.
  void loadTextWithAttributedString(platform::ui::AttributedString text) { attributedString_ = std::move(text); }
  const platform::ui::AttributedString& attributedString() const { return attributedString_; }

  void draw(platform::ui::GraphicsContext& context, const platform::ui::Rect& dirty) override;

 private:
  platform::ui::AttributedString attributedString_;
};
