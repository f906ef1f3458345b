/*
 * Fits a video into the page by comparing their ratios, and centres it along the side with space
 * left.
 */
#include "liveroom/VideoPlacement.h"

platform::ui::Rect VideoPlacement::frameFor(bool isStandardSize, VideoSize actualSize) {
  const double w = actualSize.width;
  const double h = actualSize.height;
  if (isStandardSize) return {0, 0, w, h};
  // Must come before the division by h.
  if (w <= 0 || h <= 0) return {0, 0, kPageWidth, kPageHeight};
  const double ratio = w / h;
  if (ratio >= kPageWidth / kPageHeight) {
    // For example, 640 x 360 gives height 180 and y 30.
    const double height = kPageWidth / ratio;
    return {0, (kPageHeight - height) / 2, kPageWidth, height};
  }
  // For example, 240 x 320 gives width 180 and x 70.
  const double width = kPageHeight * ratio;
  return {(kPageWidth - width) / 2, 0, width, kPageHeight};
}
