#pragma once

#include <string>

#include "platform/ui/Button.h"

// The nickname row's button: pressed, it shows a light grey (RGB 228, 228, 228) of its own size.
// Layout kind "ModifyNameButton" (registerKind() once before a layout names it).
class ModifyNameButton : public platform::ui::Button {
 public:
  static void registerKind();
  std::string className() const override { return "ModifyNameButton"; }
  void layoutSubviews() override;

 private:
  platform::ui::Size paintedSize_;
};
