/*
 * Represents a colour as four doubles, with named constants and conversions from 0…255 components
 * and packed 0xRRGGBB. Nothing here clamps the values.
 */
#pragma once

#include <cstdint>

namespace platform::graphics {

// An sRGB colour with alpha, each component 0…1 (not premultiplied). A plain value.
struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  // Alpha defaults to 0, so a default Color equals clear().
  double a = 0;

  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
  static constexpr Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static constexpr Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  // Components 0…255, as the screens write them.
  static constexpr Color rgb255(int red, int green, int blue, double alpha = 1) {
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
  }
  // 0xRRGGBB.
  static constexpr Color hex(uint32_t rgb, double alpha = 1) {
    // Bits above the low 24 are ignored. 0xFF8000 splits into 255, 128 and 0, which gives r 1, g
    // about 0.502 and b 0.
    return rgb255(int((rgb >> 16) & 0xff), int((rgb >> 8) & 0xff), int(rgb & 0xff), alpha);
  }

  constexpr Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  // Looks at alpha alone, while == compares all components: white().withAlpha(0) is clear yet
  // differs from clear().
  constexpr bool isClear() const { return a <= 0; }

  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform::graphics
