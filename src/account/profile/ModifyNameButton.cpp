#include "account/profile/ModifyNameButton.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/ViewKinds.h"

namespace ui = platform::ui;

void ModifyNameButton::registerKind() {
  static const bool registered = [] {
    ui::ViewKinds::shared().registerKind<ModifyNameButton>("ModifyNameButton");
    return true;
  }();
  (void)registered;
}

void ModifyNameButton::layoutSubviews() {
  ui::Button::layoutSubviews();
  const ui::Size size = bounds().size;
  if (size == paintedSize_ || size.width < 1 || size.height < 1) return;
  paintedSize_ = size;
  const int width = static_cast<int>(std::ceil(size.width));
  const int height = static_cast<int>(std::ceil(size.height));
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = 228;
    rgba[i + 1] = 228;
    rgba[i + 2] = 228;
    rgba[i + 3] = 255;
  }
  setBackgroundImage(ui::Image::fromRGBA(width, height, rgba, 1), ui::ControlStateHighlighted);
}
