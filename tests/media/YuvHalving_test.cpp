// Halving a plane of samples: each output sample is the rounded mean of its 2 x 2 block.
#include "media/YuvHalving.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(HalvePlane, EachSampleIsTheRoundedMeanOfItsBlock) {
  struct Block {
    uint8_t a, b, c, d;  // top left, top right, bottom left, bottom right
    uint8_t mean;
  };
  const Block blocks[] = {
      {0, 0, 0, 0, 0},      {255, 255, 255, 255, 255}, {0, 255, 255, 0, 128},  // 127.5 rounds up
      {1, 0, 0, 0, 0},      {1, 1, 0, 0, 1},           {3, 0, 0, 0, 1},        // 0.25, 0.5, 0.75
      {10, 20, 30, 40, 25}, {255, 255, 255, 254, 255}, {200, 0, 0, 0, 50},
  };
  // One row of blocks 19 wide: a run of 16 and three more, each case in several places.
  constexpr size_t kWidth = 19;
  std::vector<uint8_t> src(4 * kWidth);
  for (size_t x = 0; x < kWidth; ++x) {
    const Block& k = blocks[x % std::size(blocks)];
    src[2 * x] = k.a;
    src[2 * x + 1] = k.b;
    src[2 * kWidth + 2 * x] = k.c;
    src[2 * kWidth + 2 * x + 1] = k.d;
  }
  std::vector<uint8_t> out(kWidth, 7);
  HalvePlane(src.data(), 2 * kWidth, out.data(), kWidth, static_cast<int>(kWidth), 1);
  for (size_t x = 0; x < kWidth; ++x) EXPECT_EQ(out[x], blocks[x % std::size(blocks)].mean) << "column " << x;
}

// Strides wider than the rows: the padding of the source is never read into the picture and
// the padding of the output is left as it was.
TEST(HalvePlane, KeepsToTheRowsOfBothStrides) {
  for (const size_t width : {1, 8, 16, 17, 40}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const size_t height = 3;
    const size_t srcStride = 2 * width + 5;
    const size_t outStride = width + 3;
    // Each block holds its row and column; the source's padding is 255.
    std::vector<uint8_t> src(srcStride * 2 * height, 255);
    for (size_t y = 0; y < 2 * height; ++y) {
      for (size_t x = 0; x < 2 * width; ++x) src[y * srcStride + x] = static_cast<uint8_t>((y / 2) * 50 + (x / 2) % 50);
    }
    std::vector<uint8_t> out(outStride * height, 9);
    HalvePlane(src.data(), srcStride, out.data(), outStride, static_cast<int>(width), static_cast<int>(height));
    for (size_t y = 0; y < height; ++y) {
      for (size_t x = 0; x < width; ++x) EXPECT_EQ(out[y * outStride + x], y * 50 + x % 50) << x << "," << y;
      for (size_t x = width; x < outStride; ++x) EXPECT_EQ(out[y * outStride + x], 9) << "padding";
    }
  }
}

}  // namespace
