/*
 * Layout passes drive the painting: a pixel buffer is filled with the grey and becomes the
 * highlighted background.
 */
#include "screens/GreyHighlightButton.h"

#include <cmath>
#include <vector>

namespace ui = platform::ui;

void GreyHighlightButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  const ui::Size size = bounds().size;
  if (size == paintedSize_ || size.width < 1 || size.height < 1) return;
  paintedSize_ = size;
  const int width = static_cast<int>(std::ceil(size.width));
  const int height = static_cast<int>(std::ceil(size.height));
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, grey_);
  // Bytes 3, 7, 11 and so on are alpha; 255 keeps the fill opaque whatever the grey.
  for (size_t alpha = 3; alpha < rgba.size(); alpha += 4) rgba[alpha] = 255;
  setBackgroundImage(ui::Image::fromRGBA(width, height, rgba, 1), ui::ControlStateHighlighted);
}
