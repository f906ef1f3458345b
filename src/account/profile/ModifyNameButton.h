#pragma once

#include <string>

#include "screens/GreyHighlightButton.h"

// The nickname row's button: pressed, it shows a light grey (RGB 228, 228, 228) of its own size.
// Layout kind "ModifyNameButton" (registerKind() once before a layout names it).
class ModifyNameButton : public GreyHighlightButton {
 public:
  static constexpr uint8_t kPressedGrey = 228;
  static void registerKind();
  ModifyNameButton() : GreyHighlightButton(kPressedGrey) {}
  std::string className() const override { return "ModifyNameButton"; }
};
