#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "screens/BaseUIViewController.h"

// The text of the bubble a screen shows now; "" when none shows.
inline std::string menuBubbleText(const BaseUIViewController& screen) {
  const auto bubble = screen.textAlertView();
  if (!bubble) return {};
  for (const auto& part : bubble->subviews()) {
    if (const auto label = std::dynamic_pointer_cast<platform::ui::Label>(part)) return label->text();
  }
  return {};
}
