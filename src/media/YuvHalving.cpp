#include "media/YuvHalving.h"

namespace {

uint8_t MeanOfFour(const uint8_t* top, const uint8_t* bottom) {
  return static_cast<uint8_t>((top[0] + top[1] + bottom[0] + bottom[1] + 2) >> 2);
}

// Whole runs of a fixed length, so that the compiler turns the inner loop into vector code at
// -O2 (its cheap cost model vectorises only loops with a known trip count); the rest one by one.
void HalveRow(const uint8_t* __restrict top, const uint8_t* __restrict bottom, uint8_t* __restrict out, size_t width) {
  constexpr size_t kRun = 16;
  size_t x = 0;
  for (; x + kRun <= width; x += kRun) {
    const uint8_t* t = top + 2 * x;
    const uint8_t* b = bottom + 2 * x;
    uint8_t* o = out + x;
    for (size_t k = 0; k < kRun; ++k) o[k] = MeanOfFour(t + 2 * k, b + 2 * k);
  }
  for (; x < width; ++x) out[x] = MeanOfFour(top + 2 * x, bottom + 2 * x);
}

}  // namespace

void HalvePlane(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, int width, int height) {
  if (width <= 0 || height <= 0) return;
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    const uint8_t* top = src + 2 * y * srcStride;
    HalveRow(top, top + srcStride, dst + y * dstStride, static_cast<size_t>(width));
  }
}
