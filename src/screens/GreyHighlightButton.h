#pragma once

#include <cstdint>

#include "platform/ui/Button.h"

// A button that shows an opaque grey of its own size while pressed: the highlighted state's
// background is repainted whenever the button's size changes. The grey level is the subclass's.
// Main thread only.
class GreyHighlightButton : public platform::ui::Button {
 public:
  explicit GreyHighlightButton(uint8_t grey) : grey_(grey) {}
  void layoutSubviews() override;
  [[nodiscard]] uint8_t grey() const { return grey_; }

 private:
  const uint8_t grey_;
  platform::ui::Size paintedSize_;
};
