/*
 * Builds the overlays' text buttons, with creation passing through the same styling function that
 * later restyles them, so a button gets its font and both title colours in one place.
 */
#include "platform/ui/OverlayButton.h"

namespace platform::ui {

namespace {
constexpr double kPressedAlpha = 0.4;  // the title's alpha while the finger is down
}

std::shared_ptr<Button> makeOverlayButton(const std::string& title, const Font& font, Color color,
                                          std::function<void(Control&)> onTap) {
  auto button = std::make_shared<Button>(ButtonType::System);
  button->setTitle(title, ControlStateNormal);
  styleOverlayButton(*button, font, color);
  button->addAction("overlayButtonPressed:", std::move(onTap), ControlEventTouchUpInside);
  return button;
}

void styleOverlayButton(Button& button, const Font& font, Color color) {
  button.setTitleFont(font);
  // Both states are set on each restyle, or a press would flash the previous colour.
  button.setTitleColor(color, ControlStateNormal);
  button.setTitleColor(color.withAlpha(kPressedAlpha), ControlStateHighlighted);
}

}  // namespace platform::ui
