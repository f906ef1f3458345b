/*
 * Exercises the size calculation, the down-scaling built on it, and encoding to PNG and JPEG
 * followed by decoding. Most pictures come from halves, whose two flat colours make it possible to
 * tell from two sampled pixels that the content kept its place. Exact comparison is used for
 * lossless PNG, and near for scaled or JPEG data.
 */
#include "foundation/ImageAdditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace gfx = platform::graphics;

namespace {

// A picture whose left half is opaque red and right half opaque blue.
gfx::ImageRef halves(int w, int h) {
  // The vector starts zeroed, so green stays 0 without being written. Pixels lie row by row, four
  // bytes each.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      const bool left = x < w / 2;
      p[0] = left ? 255 : 0;
      p[2] = left ? 0 : 255;
      p[3] = 255;
    }
  }
  return gfx::Image::fromRGBA(w, h, rgba, 1);
}

// Each channel, alpha included, must lie within the tolerance on its own; differences are not
// summed.
bool near(gfx::Color a, gfx::Color b, double tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
         std::abs(a.a - b.a) <= tolerance;
}

TEST(ImageAdditions, DownScalingSizes) {
  const struct {
    int w, h, limit;
    double nw, nh;
  } cases[] = {
      {4000, 3000, 2048, 2048, 1536}, {1000, 3000, 2048, 683, 2048},  {2048, 2048, 2048, 2048, 2048},
      {3000, 4000, 2048, 1536, 2048}, {3000, 3000, 2048, 2048, 2048}, {5000, 1, 2048, 2048, 1},
      {100, 50, 2048, 100, 50},
  };
  for (const auto& c : cases) {
    const gfx::Size s = compressedSizeByDesiredHeight(c.w, c.h, c.limit);
    EXPECT_EQ(s.width, c.nw) << c.w << "x" << c.h;
    EXPECT_EQ(s.height, c.nh) << c.w << "x" << c.h;
  }
}

TEST(ImageAdditions, LargePictureIsScaledDownKeepingItsContent) {
  const auto big = halves(4000, 3000);
  ASSERT_TRUE(big);
  const auto small = compressByDesiredHeight(big, 2048);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->pixelWidth(), 2048);
  EXPECT_EQ(small->pixelHeight(), 1536);
  EXPECT_EQ(small->scale(), 1);
  // Both samples lie far from the colour edge at x = 1024, where scaling may blend red and blue.
  EXPECT_TRUE(near(small->pixelAt(10, 10), gfx::Color{1, 0, 0, 1}, 0.01));
  EXPECT_TRUE(near(small->pixelAt(2040, 1530), gfx::Color{0, 0, 1, 1}, 0.01));
  // A picture that fits is handed back as it is; nothing and a bad limit give nothing.
  const auto fits = halves(20, 10);
  EXPECT_EQ(compressByDesiredHeight(fits, 2048), fits);
  EXPECT_FALSE(compressByDesiredHeight(nullptr, 2048));
  EXPECT_FALSE(compressByDesiredHeight(fits, 0));
}

TEST(ImageAdditions, EncodedPicturesDecodeAgain) {
  const auto picture = halves(64, 32);
  const auto png = pngRepresentation(*picture);
  ASSERT_TRUE(png);
  const auto fromPng = gfx::Image::fromData(*png);
  ASSERT_TRUE(fromPng);
  EXPECT_EQ(fromPng->pixelAt(5, 5), (gfx::Color{1, 0, 0, 1}));
  EXPECT_EQ(fromPng->pixelAt(60, 30), (gfx::Color{0, 0, 1, 1}));

  const auto jpeg = jpegRepresentation(*picture, 1.0);
  ASSERT_TRUE(jpeg);
  ASSERT_GE(jpeg->size(), 3u);
  // FF D8 is the marker that opens a JPEG stream.
  EXPECT_EQ((*jpeg)[0], 0xFF);
  EXPECT_EQ((*jpeg)[1], 0xD8);
  const auto fromJpeg = gfx::Image::fromData(*jpeg);
  ASSERT_TRUE(fromJpeg);
  EXPECT_EQ(fromJpeg->pixelWidth(), 64);
  EXPECT_EQ(fromJpeg->pixelHeight(), 32);
  EXPECT_TRUE(near(fromJpeg->pixelAt(5, 5), gfx::Color{1, 0, 0, 1}, 0.05));
  EXPECT_TRUE(near(fromJpeg->pixelAt(60, 30), gfx::Color{0, 0, 1, 1}, 0.05));
}

TEST(ImageAdditions, APictureClaimingAHugeSizeIsRefusedBeforeDecoding) {
  // A valid 1x1 PNG whose header is patched to claim 60000 x 60000 (CRC left stale: the size
  // check must come first).
  auto png = *pngRepresentation(*halves(2, 1));
  // PNG stores its integers with the high byte first, so 60000 (0xEA60) is written as 00 00 EA 60.
  // Width sits at offset 16, after the 8-byte signature and the chunk's length and type, and
  // height follows at 20. At four bytes a pixel the claimed picture would need 14.4 billion bytes.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  put32(16, 60000);
  put32(20, 60000);
  EXPECT_FALSE(gfx::Image::fromData(png));
}

}  // namespace
