#include "screens/TextBubbleLayout.h"

#include <cmath>

#include "platform/ui/Graphics.h"

namespace ui = platform::ui;

TextBubbleLayout TextBubbleLayout::measure(const std::string& text, ui::Size hostSize) {
  TextBubbleLayout layout;
  // The width as a whole number, the fraction cut off.
  const double width = std::trunc(ui::measureLine(text, font()).width);
  layout.lines = static_cast<int>(std::ceil(width / kLineWidth));
  if (layout.lines == 1) {
    layout.textWidth = width > kMinimumTextWidth ? width : kMinimumTextWidth;
  } else {
    layout.textWidth = kLineWidth;  // zero or several lines
  }
  // One line more than the text holds: the text, a line break and a space.
  const double height = ui::measureBounding(text + "\n ", font(), layout.textWidth).height;
  const double textViewWidth = layout.textWidth + kTextViewExtraWidth;
  layout.textViewFrame = {kInset, kInset, textViewWidth, height};
  const ui::Size container{textViewWidth + 2 * kInset, height + 2 * kInset};
  layout.containerFrame = {(hostSize.width - container.width) / 2, (hostSize.height - container.height) / 2,
                           container.width, container.height};
  return layout;
}
