#include "media/FFH264Decoder.h"

#include <gtest/gtest.h>

#include "MediaClips.h"

using namespace mediatest;

namespace {

std::vector<uint8_t> packYuv(const YuvPictureView& p) {
  std::vector<uint8_t> out;
  const int cw = (p.width + 1) / 2, ch = (p.height + 1) / 2;
  for (int plane = 0; plane < 3; ++plane) {
    const int w = plane ? cw : p.width, h = plane ? ch : p.height;
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = p.planes[plane] + static_cast<ptrdiff_t>(y) * p.strides[plane];
      out.insert(out.end(), row, row + w);
    }
  }
  return out;
}

}  // namespace

TEST(FFH264Decoder, WholeClipMatchesFfmpegFrameMd5) {
  const auto units = splitAccessUnits(readFile("media/v320.h264"));
  const auto ref = readFrameMd5("media/v320.framemd5");
  ASSERT_EQ(units.size(), ref.size());
  FFH264Decoder dec;
  ASSERT_TRUE(dec.Init());
  EXPECT_FALSE(dec.Init()) << "a second Init on an open decoder is refused";
  for (size_t i = 0; i < units.size(); ++i) {
    YuvPictureView pic;
    ASSERT_TRUE(dec.DecodePicture(reinterpret_cast<const char*>(units[i].bytes.data()),
                                  static_cast<int>(units[i].bytes.size()), pic))
        << "frame " << i;
    EXPECT_EQ(pic.width, 320);
    EXPECT_EQ(pic.height, 240);
    EXPECT_EQ(pic.keyFrame, units[i].key) << "frame " << i;
    EXPECT_EQ(md5Hex(packYuv(pic)), ref[i]) << "frame " << i;
  }
}

TEST(FFH264Decoder, RefusesMissingInput) {
  FFH264Decoder dec;
  YuvPictureView pic;
  const char byte = 0;
  EXPECT_FALSE(dec.DecodePicture(&byte, 1, pic)) << "not initialised";
  ASSERT_TRUE(dec.Init());
  EXPECT_FALSE(dec.DecodePicture(nullptr, 10, pic));
  EXPECT_FALSE(dec.DecodePicture(&byte, 0, pic));
}
