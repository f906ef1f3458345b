/*
 * Opens the codec on 24 kHz mono, feeds it one oversize payload and then real AAC frames, and
 * checks the byte length of the float frames it hands back.
 */
#include "media/CAACCodec.h"

#include <gtest/gtest.h>

#include "MediaClips.h"
#include "media/AACDec.h"
#include "media/QVMovieFrame.h"

using namespace mediatest;

TEST(CAACCodec, RefusesPayloadsAboveOneAacFrameAndConvertsToFloats) {
  CAACCodec codec;
  codec.SetFormatInfo(32, 24000, 1, 16);
  ASSERT_TRUE(codec.Open(false));
  // One byte over the largest AAC frame for a single channel: 6144 bits / 8 = 768 bytes.
  std::vector<char> big(769, 1);
  QVMovieFrame* out = nullptr;
  unsigned length = 0;
  EXPECT_FALSE(codec.DeCodec(big.data(), 769, out, 16392, length, true));
  EXPECT_EQ(out, nullptr);
  // 48 kHz mono output: each 1024-sample frame at 24 kHz gives 2048 samples, 8192 bytes of floats.
  codec.Decoder()->SetOutputFormat(48000, 1);
  const auto frames = splitAdts(readFile("media/a24.aac"));
  for (size_t i = 0; i < 5; ++i) {
    out = nullptr;
    ASSERT_TRUE(codec.DeCodec(reinterpret_cast<const char*>(frames[i].data()), static_cast<unsigned>(frames[i].size()),
                              out, 16392, length, true));
    auto* audio = static_cast<QVAudioFrame*>(out);
    // The first frame's length is left unchecked, since a converter may hold samples back at the
    // start; later ones may differ by 64 bytes, 16 floats.
    if (i > 0) {
      EXPECT_NEAR(static_cast<double>(length), 8192.0, 64.0);
    }
    EXPECT_EQ(static_cast<unsigned>(audio->data->GetLength()), length);
    out->release();
  }
  CAACCodec unset;
  unset.SetFormatInfo(32, 0, 1, 16);
  EXPECT_FALSE(unset.Open(false)) << "a rate of 0 is refused";
}
