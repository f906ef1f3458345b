#include "media/AACDec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MediaClips.h"
#include "media/QVMovieFrame.h"
#include "support/TestSupport.h"

using namespace mediatest;

TEST(AACDec, AdtsHeaderForHundredBytePayload) {
  uint8_t h[7];
  AACDec::WriteAdtsHeader(h, 100);
  EXPECT_EQ(testsupport::toHex(h, 7), "fff158400d7ffc");
}

namespace {

// Decodes the whole clip at the given output format; returns all 16-bit samples.
std::vector<int16_t> decodeClip(int rate, int channels) {
  const auto frames = splitAdts(readFile("media/a24.aac"));
  AACDec dec;
  dec.SetOutputFormat(rate, channels);
  EXPECT_TRUE(dec.Init(32000, 24000, 16, 1));
  std::vector<int16_t> all;
  for (const auto& f : frames) {
    const int n = dec.DecodeSamples(reinterpret_cast<const char*>(f.data()), static_cast<int>(f.size()));
    all.insert(all.end(), dec.Samples(), dec.Samples() + n);
  }
  return all;
}

int zeroCrossings(const std::vector<int16_t>& s, int channels, int channel) {
  int n = 0;
  for (size_t i = static_cast<size_t>(channels + channel); i < s.size(); i += static_cast<size_t>(channels)) {
    if ((s[i - static_cast<size_t>(channels)] < 0) != (s[i] < 0)) ++n;
  }
  return n;
}

}  // namespace

TEST(AACDec, SamplesMatchFfmpegDecodeWithinOneStep) {
  const auto raw = readFile("media/a24.s16");
  std::vector<int16_t> ref(raw.size() / 2);
  std::memcpy(ref.data(), raw.data(), ref.size() * 2);
  const auto got = decodeClip(24000, 1);
  ASSERT_EQ(got.size(), ref.size());
  int worst = 0;
  for (size_t i = 0; i < ref.size(); ++i) worst = std::max(worst, std::abs(got[i] - ref[i]));
  EXPECT_LE(worst, 1);
}

// The engine's frames come straight out of the converter as floats (no 16-bit step between):
// they match ffmpeg's own 16-bit decode within one 16-bit step.
TEST(AACDec, FloatFramesMatchFfmpegDecodeWithinOneStep) {
  const auto raw = readFile("media/a24.s16");
  std::vector<int16_t> ref(raw.size() / 2);
  std::memcpy(ref.data(), raw.data(), ref.size() * 2);
  AACDec dec;
  dec.SetOutputFormat(24000, 1);
  ASSERT_TRUE(dec.Init(32000, 24000, 16, 1));
  std::vector<float> got;
  for (const auto& f : splitAdts(readFile("media/a24.aac"))) {
    QVMovieFrame* out = nullptr;
    const int bytes = dec.Decode(reinterpret_cast<const char*>(f.data()), static_cast<int>(f.size()), out, 0, false);
    if (!out) continue;
    const auto* samples = reinterpret_cast<const float*>(static_cast<QVAudioFrame*>(out)->data->GetBuffer());
    got.insert(got.end(), samples, samples + bytes / 4);
    out->release();
  }
  ASSERT_EQ(got.size(), ref.size());
  double worst = 0;
  bool between = false;  // some samples lie between 16-bit steps: no 16-bit stage on the way
  for (size_t i = 0; i < ref.size(); ++i) {
    const double scaled = static_cast<double>(got[i]) * 32768.0;
    worst = std::max(worst, std::abs(scaled - ref[i]));
    between = between || std::abs(scaled - std::round(scaled)) > 1e-3;
  }
  EXPECT_LE(worst, 1.0);
  EXPECT_TRUE(between);
}

TEST(AACDec, ResamplesTwentyFourKilohertzMonoToFortyEightStereo) {
  const auto mono = decodeClip(24000, 1);
  const auto stereo = decodeClip(48000, 2);
  // Twice the frames, two channels each (within the converter's filter delay).
  const double frames = static_cast<double>(stereo.size()) / 2;
  EXPECT_NEAR(frames / static_cast<double>(mono.size()), 2.0, 0.02);
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) ASSERT_EQ(stereo[i], stereo[i + 1]);
  // Same pitch: the 440 Hz tone crosses zero as often per second at either rate.
  const double perSecondMono = zeroCrossings(mono, 1, 0) / (static_cast<double>(mono.size()) / 24000);
  const double perSecondStereo = zeroCrossings(stereo, 2, 0) / (frames / 48000);
  EXPECT_NEAR(perSecondStereo / perSecondMono, 1.0, 0.05);
}

TEST(AACDec, RefusesOversizeAndEmptyPayloads) {
  AACDec dec;
  ASSERT_TRUE(dec.Init(32000, 24000, 16, 1));
  std::vector<char> big(769, 0);
  EXPECT_EQ(dec.DecodeSamples(big.data(), 769), 0);
  EXPECT_EQ(dec.DecodeSamples(big.data(), 0), 0);
  EXPECT_EQ(dec.DecodeSamples(nullptr, 10), 0);
}

TEST(AACDec, FrameThatCannotFitTheOutputBufferIsDropped) {
  // At 192 kHz stereo one 1024-sample frame of 24 kHz becomes 16384 samples: beyond the
  // 8292-byte buffer, so nothing is converted (an overrun would trip the sanitizer build).
  const auto frames = splitAdts(readFile("media/a24.aac"));
  AACDec dec;
  dec.SetOutputFormat(192000, 2);
  ASSERT_TRUE(dec.Init(32000, 24000, 16, 1));
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(dec.DecodeSamples(reinterpret_cast<const char*>(frames[i].data()), static_cast<int>(frames[i].size())),
              0);
  }
  // 96 kHz mono (4096 samples, 8192 bytes) still fits.
  AACDec fits;
  fits.SetOutputFormat(96000, 1);
  ASSERT_TRUE(fits.Init(32000, 24000, 16, 1));
  int total = 0;
  for (size_t i = 0; i < 4; ++i) {
    total += fits.DecodeSamples(reinterpret_cast<const char*>(frames[i].data()), static_cast<int>(frames[i].size()));
  }
  EXPECT_GT(total, 3 * 4096);
}
