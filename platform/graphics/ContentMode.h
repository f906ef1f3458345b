#pragma once

namespace platform::graphics {

// How a view's content (an image view's picture, the layer's contents) fills its bounds.
enum class ContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

}  // namespace platform::graphics
