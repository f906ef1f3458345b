/*
 * Makes the small grey text label that the header's state and time lines share, so both look the
 * same.
 */
#include "screens/RefreshStateLabel.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

std::shared_ptr<ui::Label> makeRefreshStateLabel(ui::Point center) {
  auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, kRefreshStateLabelSize.width, kRefreshStateLabelSize.height});
  // The centre moves the sized box: a centre x of 160 puts the 200-point label's left edge at 60.
  label->setCenter(center);
  label->setFont(ui::Font::systemFont(12));
  label->setTextColor(ui::Color::rgb255(215, 215, 215));
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
  return label;
}
