#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics/ExifOrientation.h"
#include "platform/ui/Graphics.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;

// A named namespace: the suite is built in unity batches, where anonymous ones merge.
namespace image_orientation_test {

std::vector<uint8_t> fixtureBytes(const std::string& name) {
  std::ifstream in(testsupport::dataPath("ui/oriented/" + name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fixture's quarters: red top left, green top right, blue bottom left, white bottom right.
enum Quarter : char { R = 'R', G = 'G', B = 'B', W = 'W' };

char quarterAt(const ui::Image& image, int x, int y) {
  const ui::Color c = image.pixelAt(x, y);
  auto high = [](double v) { return v > 0.7; };
  auto low = [](double v) { return v < 0.3; };
  if (high(c.r) && low(c.g) && low(c.b)) return R;
  if (low(c.r) && high(c.g) && low(c.b)) return G;
  if (low(c.r) && low(c.g) && high(c.b)) return B;
  if (high(c.r) && high(c.g) && high(c.b)) return W;
  return '?';
}

// The corners, read a few pixels in: top left, top right, bottom left, bottom right.
std::string corners(const ui::Image& image) {
  const int w = image.pixelWidth(), h = image.pixelHeight();
  return {quarterAt(image, 4, 4), quarterAt(image, w - 5, 4), quarterAt(image, 4, h - 5),
          quarterAt(image, w - 5, h - 5)};
}

// An APP1 "Exif" segment whose first directory holds only the orientation.
std::vector<uint8_t> exifSegment(int orientation, bool bigEndian) {
  std::vector<uint8_t> tiff;
  auto u16 = [&](int v) {
    if (bigEndian) {
      tiff.push_back(uint8_t(v >> 8));
      tiff.push_back(uint8_t(v));
    } else {
      tiff.push_back(uint8_t(v));
      tiff.push_back(uint8_t(v >> 8));
    }
  };
  auto u32 = [&](uint32_t v) {
    if (bigEndian) {
      u16(int(v >> 16));
      u16(int(v & 0xffff));
    } else {
      u16(int(v & 0xffff));
      u16(int(v >> 16));
    }
  };
  tiff.push_back(bigEndian ? 'M' : 'I');
  tiff.push_back(bigEndian ? 'M' : 'I');
  u16(42);
  u32(8);
  u16(1);       // one entry
  u16(0x0112);  // orientation
  u16(3);       // a short
  u32(1);
  u16(orientation);
  u16(0);
  u32(0);  // no next directory
  const size_t length = 2 + 6 + tiff.size();
  std::vector<uint8_t> segment = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
  segment.insert(segment.end(), tiff.begin(), tiff.end());
  return segment;
}

std::vector<uint8_t> withSegment(std::vector<uint8_t> jpeg, const std::vector<uint8_t>& segment) {
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());  // right after the start marker
  return jpeg;
}

TEST(ImageOrientation, EachExifOrientationStandsThePictureUpright) {
  const auto plain = fixtureBytes("quarters.jpg");
  struct Case {
    int orientation;
    int width, height;
    const char* corners;
  };
  const Case cases[] = {
      {1, 64, 32, "RGBW"},  // as stored
      {2, 64, 32, "GRWB"},  // mirrored
      {3, 64, 32, "WBGR"},  // upside down
      {4, 64, 32, "BWRG"},  // mirrored upside down
      {5, 32, 64, "RBGW"},  // mirrored along the main diagonal
      {6, 32, 64, "BRWG"},  // turned a quarter clockwise
      {7, 32, 64, "WGBR"},  // mirrored along the other diagonal
      {8, 32, 64, "GWRB"},  // turned a quarter anticlockwise
  };
  for (const bool bigEndian : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << (bigEndian ? " MM" : " II"));
      const auto bytes = withSegment(plain, exifSegment(c.orientation, bigEndian));
      EXPECT_EQ(platform::graphics::jpegExifOrientation(bytes), c.orientation);
      const auto image = ui::Image::fromData(bytes);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->pixelWidth(), c.width);
      EXPECT_EQ(image->pixelHeight(), c.height);
      EXPECT_EQ(corners(*image), c.corners);
    }
  }
}

TEST(ImageOrientation, APictureTaggedByExiftoolIsTurned) {
  const auto image = ui::Image::fromFile(testsupport::dataPath("ui/oriented/quarters_exif6.jpg"));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 32);
  EXPECT_EQ(image->pixelHeight(), 64);
  EXPECT_EQ(corners(*image), "BRWG");
}

// What cannot be read leaves the picture as stored.
TEST(ImageOrientation, UnreadableExifLeavesThePictureAsStored) {
  const auto plain = fixtureBytes("quarters.jpg");
  auto truncated = exifSegment(6, false);
  truncated.resize(truncated.size() - 8);  // the entry's value and the rest cut off
  const size_t length = truncated.size() - 2;
  truncated[2] = uint8_t(length >> 8);
  truncated[3] = uint8_t(length);
  auto farDirectory = exifSegment(6, true);
  farDirectory[10 + 4 + 2] = 0x7F;  // the first directory's offset points far outside
  auto manyEntries = exifSegment(6, false);
  manyEntries[10 + 8] = 0xFF;  // 65535 entries claimed
  manyEntries[10 + 9] = 0xFF;
  auto notAShort = exifSegment(6, false);
  notAShort[10 + 12] = 4;  // a long, not a short
  auto outOfRange = exifSegment(9, false);
  for (const auto& segment : {truncated, farDirectory, manyEntries, notAShort, outOfRange}) {
    const auto bytes = withSegment(plain, segment);
    EXPECT_EQ(platform::graphics::jpegExifOrientation(bytes), 1);
    const auto image = ui::Image::fromData(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(corners(*image), "RGBW");
  }
  EXPECT_EQ(platform::graphics::jpegExifOrientation(plain), 1);
}

}  // namespace image_orientation_test
