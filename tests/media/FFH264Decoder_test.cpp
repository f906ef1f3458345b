/*
 * Checks the H.264 decoder picture by picture against MD5 sums listed for the same clips.
 * DecodePicture gives a view of the planes, while Decode gives a frame that must keep its picture
 * after later decodes and after Close. Further tests damage the input to see where the decoder's
 * messages go, and refuse calls without input. The last one gives BuildYuvFrame a small hand-made
 * picture to check how padded rows are packed.
 */
#include "media/FFH264Decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "MediaClips.h"
#include "media/QVMovieFrame.h"
#include "platform/Log.h"

using namespace mediatest;

namespace {

// Copies the planes row by row and leaves out the padding between width and stride, since padding
// bytes would change the MD5. Chroma sizes are rounded up, so a 5 x 3 picture has chroma planes of
// 3 x 2.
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
  // Unit i is compared with sum i, which only works if each unit yields exactly one picture.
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
    // The view holds pointers to the planes, not pixels, so it is hashed before the next decode.
    EXPECT_EQ(md5Hex(packYuv(pic)), ref[i]) << "frame " << i;
  }
}

// Frames may borrow the decoder's own pictures (no copy where its rows are packed, as at
// 640 x 480) or hold packed copies (320 x 240 here, whose chroma rows are padded): either way
// every frame, kept until the whole clip is decoded, still holds its own picture.
TEST(FFH264Decoder, FramesKeptWhileTheDecoderMovesOnHoldTheirPictures) {
  for (const std::string clip : {"v640", "v320"}) {
    SCOPED_TRACE(clip);
    const auto units = splitAccessUnits(readFile("media/" + clip + ".h264"));
    const auto ref = readFrameMd5("media/" + clip + ".framemd5");
    ASSERT_EQ(units.size(), ref.size());
    FFH264Decoder dec;
    ASSERT_TRUE(dec.Init());
    std::vector<QVVideoFrameYUV*> frames;
    for (const auto& unit : units) {
      QVMovieFrame* out = nullptr;
      bool key = false;
      ASSERT_EQ(
          dec.Decode(reinterpret_cast<const char*>(unit.bytes.data()), static_cast<int>(unit.bytes.size()), out, &key),
          1);
      frames.push_back(static_cast<QVVideoFrameYUV*>(out));
    }
    dec.Close();  // the pictures outlive their decoder too
    // Hashing starts only after the whole clip is decoded, so a picture buffer reused too early
    // would show up as a wrong sum.
    for (size_t i = 0; i < frames.size(); ++i) {
      std::vector<uint8_t> packed;
      for (const CQVDataBuf* plane : {frames[i]->luma, frames[i]->chromaB, frames[i]->chromaR}) {
        packed.insert(packed.end(), plane->GetBuffer(), plane->GetBuffer() + plane->GetLength());
      }
      EXPECT_EQ(md5Hex(packed), ref[i]) << "frame " << i;
      // Each frame handed out by Decode has to be released by its receiver.
      frames[i]->release();
    }
  }
}

// The decoder's complaints about damaged input reach the house log, never stderr.
TEST(FFH264Decoder, MessagesAboutDamagedInputGoToTheLogNotToStderr) {
  auto units = splitAccessUnits(readFile("media/v320.h264"));
  ASSERT_GE(units.size(), 8u);
  std::mutex mutex;
  std::vector<std::string> lines;
  const auto threshold = platform::Log::threshold();
  // At Debug level the threshold does not filter out the messages this test counts.
  platform::Log::setThreshold(platform::Log::Level::Debug);
  platform::Log::setSink([&](platform::Log::Level, std::string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  });
  // Standard error goes to a file while the damaged units decode.
  std::fflush(stderr);
  FILE* captured = std::tmpfile();
  ASSERT_NE(captured, nullptr);
  // Keeps the real standard error open so that it can be put back afterwards.
  const int savedStderr = ::dup(2);
  ::dup2(::fileno(captured), 2);
  {
    // The decoder lives in an inner scope, so anything it writes while being destroyed is captured
    // too.
    FFH264Decoder dec;
    ASSERT_TRUE(dec.Init());
    for (size_t i = 0; i < 8; ++i) {
      auto bytes = units[i].bytes;
      // Past the NAL headers, every 7th byte of the slice data is garbled.
      if (i > 0) {
        // Unit 0 stays intact so that decoding starts from a good key frame. XOR with a non-zero
        // value changes every byte it touches.
        for (size_t b = 24; b < bytes.size(); b += 7) bytes[b] ^= 0xA5;
      }
      // The result is ignored, because a damaged unit may or may not give a picture.
      YuvPictureView pic;
      (void)dec.DecodePicture(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), pic);
    }
  }
  // Flushed before the descriptor is switched back, so buffered text still lands in the captured
  // file.
  std::fflush(stderr);
  ::dup2(savedStderr, 2);
  ::close(savedStderr);
  // The sink refers to local variables and has to be removed before they go away.
  platform::Log::setSink({});
  platform::Log::setThreshold(threshold);
  const off_t stderrBytes = ::lseek(::fileno(captured), 0, SEEK_END);
  std::fclose(captured);
  EXPECT_EQ(stderrBytes, 0);
  size_t fromFFmpeg = 0;
  for (const auto& line : lines) fromFFmpeg += line.find("ffmpeg: [h264 @") != std::string::npos ? 1 : 0;
  // Proves that the decoder did complain, so the empty standard error is not just the result of
  // silence.
  EXPECT_GT(fromFFmpeg, 0u);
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

TEST(YuvFrameBuilder, OddSizesKeepTheirLastChromaRowAndColumn) {
  // 5 x 3 picture with padded rows: chroma planes of 3 x 2.
  std::vector<uint8_t> y(8 * 3), u(4 * 2), v(4 * 2);
  // Each luma byte holds its own offset, and the chroma bytes hold theirs plus 100 or 200, so the
  // values below tell where they were read.
  for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(i);
  for (size_t i = 0; i < u.size(); ++i) {
    u[i] = static_cast<uint8_t>(100 + i);
    v[i] = static_cast<uint8_t>(200 + i);
  }
  YuvPictureView p;
  p.width = 5;
  p.height = 3;
  p.planes[0] = y.data();
  p.planes[1] = u.data();
  p.planes[2] = v.data();
  p.strides[0] = 8;
  p.strides[1] = 4;
  p.strides[2] = 4;
  auto* frame = static_cast<QVVideoFrameYUV*>(BuildYuvFrame(p));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 5u);
  EXPECT_EQ(frame->height, 3u);
  ASSERT_EQ(frame->luma->GetLength(), 15);
  ASSERT_EQ(frame->chromaB->GetLength(), 6);
  ASSERT_EQ(frame->chromaR->GetLength(), 6);
  const auto* luma = frame->luma->GetBuffer();
  // Rows start at offsets 0, 8 and 16, and the three padding bytes after each five are skipped.
  EXPECT_EQ(std::vector<uint8_t>(luma, luma + 15),
            (std::vector<uint8_t>{0, 1, 2, 3, 4, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20}));
  const auto* cb = frame->chromaB->GetBuffer();
  EXPECT_EQ(std::vector<uint8_t>(cb, cb + 6), (std::vector<uint8_t>{100, 101, 102, 104, 105, 106}));
  // The last value comes from row 1, column 2: offset 4 + 2 = 6, hence 206.
  EXPECT_EQ(frame->chromaR->GetBuffer()[5], 206);
  frame->release();
  YuvPictureView empty;
  // A view without a picture gives null, not an empty frame.
  EXPECT_EQ(BuildYuvFrame(empty), nullptr);
}
