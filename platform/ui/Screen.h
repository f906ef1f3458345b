#pragma once

#include "platform/ui/Graphics.h"

namespace platform::ui {

// The device's screen: 320 × 568 points at scale 2 unless a test or the app picks another size
// (320 × 480 for the shorter phones). Main thread only.
class Screen {
 public:
  static Screen& main();

  Rect bounds() const { return {0, 0, size_.width, size_.height}; }
  double scale() const { return scale_; }
  // Pixels of the screen (bounds × scale).
  Size pixelSize() const { return {size_.width * scale_, size_.height * scale_}; }

  void setSize(Size size) { size_ = size; }
  void setScale(double scale) { scale_ = scale; }
  // Back to 320 × 568 at scale 2.
  void reset();

  static constexpr Size kDefaultSize{320, 568};
  static constexpr Size kShortSize{320, 480};
  static constexpr double kDefaultScale = 2;

 private:
  Screen() = default;
  Size size_ = kDefaultSize;
  double scale_ = kDefaultScale;
};

}  // namespace platform::ui
