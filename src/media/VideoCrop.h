#pragma once

#include <cstdint>

// How much a frame exceeds the view's nominal ratio, in frame pixels. The viewport grows by
// this much beyond the drawable (origin bottom-left), so the excess rows at the top (or
// columns at the right) fall outside and are cut.
struct VideoCrop {
  int extraHeight = 0;
  int extraWidth = 0;
};

// cutBaseSide non-zero: the width is the base side and the height is cut; zero: the other
// way round. Integer division truncates toward zero; a zero scale cuts nothing.
inline VideoCrop ComputeVideoCrop(uint32_t width, uint32_t height, int64_t widthScale, int64_t heightScale,
                                  int cutBaseSide) {
  VideoCrop crop;
  const auto w = static_cast<int64_t>(width);
  const auto h = static_cast<int64_t>(height);
  if (cutBaseSide != 0) {
    if (widthScale != 0) crop.extraHeight = static_cast<int>(h - heightScale * (w / widthScale));
  } else {
    if (heightScale != 0) crop.extraWidth = static_cast<int>(w - widthScale * (h / heightScale));
  }
  return crop;
}
