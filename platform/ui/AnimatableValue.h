#pragma once

#include <memory>
#include <string>
#include <variant>

#include "platform/ui/Graphics.h"

namespace platform::ui {

// A value that an animation carries for one key path of a view:
//   "position" (Point, the centre), "bounds" (Rect; its origin is a scroll view's content
//   offset), "opacity" (double, alpha), "transform" (AffineTransform), "transform.scale"
//   (double, a uniform scale replacing the model's), "transform.rotation" (double, radians),
//   "backgroundColor" (Color), "contents" (image, never interpolated), "contentInset"
//   (EdgeInsets, scroll views).
using AnimatableValue = std::variant<double, Point, Size, Rect, AffineTransform, Color, EdgeInsets, ImageRef>;

// The value a fraction `t` (0…1, may overshoot for elastic curves) of the way from `from` to
// `to`. Values of different kinds, and images, jump to `to` at t >= 1 and stay `from` before.
AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double t);

namespace keypath {
inline constexpr char kPosition[] = "position";
inline constexpr char kBounds[] = "bounds";
inline constexpr char kOpacity[] = "opacity";
inline constexpr char kTransform[] = "transform";
inline constexpr char kTransformScale[] = "transform.scale";
inline constexpr char kTransformRotation[] = "transform.rotation";
inline constexpr char kBackgroundColor[] = "backgroundColor";
inline constexpr char kContents[] = "contents";
inline constexpr char kContentInset[] = "contentInset";
}  // namespace keypath

}  // namespace platform::ui
