#pragma once

#include <string>

#include "screens/GreyHighlightButton.h"

// The red-diamond page's buttons: pressed, they show an opaque grey (233 / 255) of their own size.
// Layout kind "RedDiamondButton" (registerKind() once before a layout names it).
class RedDiamondButton : public GreyHighlightButton {
 public:
  static constexpr uint8_t kPressedGrey = 233;
  static void registerKind();
  RedDiamondButton() : GreyHighlightButton(kPressedGrey) {}
  std::string className() const override { return "RedDiamondButton"; }
};
