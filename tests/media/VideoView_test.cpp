// The video view: crop arithmetic, the software reference renderer, the GLES2 renderer read
// back from a surfaceless EGL context against that reference, and the view's draw cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "PlayoutTestKit.h"
#include "media/QVMovieGLView_Cocoa.h"
#include "media/QVMovieRenderer_YUV.h"
#include "media/SoftwareYuvRenderer.h"
#include "media/SwsBgraRenderer.h"
#include "media/VideoCrop.h"
#include "platform/graphics/Image.h"

using namespace mediatest;

namespace {

struct CropCase {
  uint32_t w, h;
  int base;
  int extraHeight, extraWidth;
};

TEST(VideoCrop, CutsTheSideBeyondTheNominalRatio) {
  const CropCase cases[] = {
      {320, 240, 1, 0, 0},  {320, 256, 1, 16, 0}, {320, 224, 1, -16, 0},
      {352, 240, 0, 0, 32}, {640, 480, 1, 0, 0},  {322, 240, 1, 0, 0},  // 322 / 4 = 80: 240 - 240
      {176, 144, 1, 12, 0},
  };
  for (const auto& c : cases) {
    const VideoCrop crop = ComputeVideoCrop(c.w, c.h, 4, 3, c.base);
    EXPECT_EQ(crop.extraHeight, c.extraHeight) << c.w << "x" << c.h << " base " << c.base;
    EXPECT_EQ(crop.extraWidth, c.extraWidth) << c.w << "x" << c.h << " base " << c.base;
  }
  EXPECT_EQ(ComputeVideoCrop(320, 240, 0, 0, 1).extraHeight, 0) << "a zero scale cuts nothing";
}

TEST(YuvPlanes, OddSizesCarryRoundedUpChroma) {
  EXPECT_TRUE(YuvPlanesFit(*MakeGreyFrame(175, 143, 0)));  // chroma 88 x 72
  auto bad = MakeGreyFrame(176, 144, 0);
  bad->width = 175;  // luma now too long for the size
  EXPECT_FALSE(YuvPlanesFit(*bad));
}

uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

TEST(SoftwareYuvRenderer, ConvertsFullRangeBt601) {
  struct Colour {
    int y, u, v;
  };
  for (const Colour c : {Colour{128, 128, 128}, Colour{81, 90, 240}, Colour{145, 54, 34}, Colour{41, 240, 110},
                         Colour{0, 0, 0}, Colour{255, 255, 255}}) {
    SCOPED_TRACE(std::to_string(c.y) + "," + std::to_string(c.u) + "," + std::to_string(c.v));
    auto frame = MakeYuvFrame(
        8, 6, 0, [&](int, int) { return c.y; }, [&](int, int) { return c.u; }, [&](int, int) { return c.v; });
    SoftwareYuvRenderer r;
    ASSERT_TRUE(r.SetupConfigurations(8, 6));
    r.RenderFrame(frame.get(), 0, 0);
    RgbaPicture p;
    ASSERT_TRUE(r.Present(p));
    const double y = c.y / 255.0, u = c.u / 255.0 - 0.5, v = c.v / 255.0 - 0.5;
    const uint8_t* px = p.Pixel(3, 2);
    EXPECT_EQ(px[0], Clamp8((y + 1.402 * v) * 255));
    EXPECT_EQ(px[1], Clamp8((y - 0.344 * u - 0.714 * v) * 255));
    EXPECT_EQ(px[2], Clamp8((y + 1.772 * u) * 255));
    EXPECT_EQ(px[3], 255);
  }
}

// A frame whose top 16 luma rows are white and the rest black.
QVRef<QVVideoFrameYUV> TopStripFrame(int w, int h) {
  return MakeYuvFrame(
      w, h, 0, [](int, int y) { return y < 16 ? 255 : 0; }, [](int, int) { return 128; }, [](int, int) { return 128; });
}

TEST(SoftwareYuvRenderer, TallFramesLoseTheirTopRowsShortOnesLeaveABlackStrip) {
  SoftwareYuvRenderer r;
  ASSERT_TRUE(r.SetupConfigurations(320, 240));
  RgbaPicture p;
  auto tall = TopStripFrame(320, 256);
  r.RenderFrame(tall.get(), 16, 0);
  ASSERT_TRUE(r.Present(p));
  // Luma 0 with neutral chroma is black within rounding.
  for (int y : {0, 1, 100, 239}) EXPECT_LE(p.Pixel(10, y)[0], 1) << "row " << y << ": the white rows are cut";

  auto shortFrame = TopStripFrame(320, 224);
  r.RenderFrame(shortFrame.get(), -16, 0);
  ASSERT_TRUE(r.Present(p));
  for (int y : {0, 15}) EXPECT_EQ(p.Pixel(10, y)[0], 0) << "row " << y << " above the viewport is cleared";
  for (int y : {16, 30}) EXPECT_EQ(p.Pixel(10, y)[0], 255) << "row " << y << " is the frame's first rows";
  EXPECT_LE(p.Pixel(10, 239)[0], 1);
}

// A picture with detail in every plane, odd sizes allowed: triangle waves of a few levels
// per texel, as in camera pictures. (Jumps of hundreds of levels between neighbours would
// measure the GPU's sub-texel precision rather than the conversion.)
int Triangle(int v) { return std::abs(v % 510 - 255); }
QVRef<QVVideoFrameYUV> PatternFrame(int w, int h) {
  return MakeYuvFrame(
      w, h, 0, [](int x, int y) { return Triangle(x * 5 + y * 3); },
      [](int x, int y) { return 16 + Triangle(x * 4 + y * 7) * 7 / 8; },
      [](int x, int y) { return 240 - Triangle(x * 6 + 100 + y * 2) * 7 / 8; });
}

TEST(GlesRenderer, ReadBackMatchesTheSoftwareReference) {
  std::string why;
  auto gles = QVMovieRenderer_YUV::Create(&why);
  if (!gles) GTEST_SKIP() << "no GLES2 through surfaceless EGL here: " << why;
  struct Case {
    int fw, fh, dw, dh, extraHeight;
  };
  for (const Case c : {Case{320, 240, 320, 240, 0}, Case{176, 144, 320, 240, 0}, Case{175, 143, 320, 240, 0},
                       Case{320, 256, 320, 240, 16}, Case{320, 224, 320, 240, -16}, Case{640, 480, 320, 240, 0}}) {
    SCOPED_TRACE(std::to_string(c.fw) + "x" + std::to_string(c.fh) + " extra " + std::to_string(c.extraHeight));
    auto frame = PatternFrame(c.fw, c.fh);
    auto renderer = QVMovieRenderer_YUV::Create(&why);
    ASSERT_TRUE(renderer) << why;
    ASSERT_TRUE(renderer->SetupConfigurations(c.dw, c.dh));
    renderer->RenderFrame(frame.get(), c.extraHeight, 0);
    RgbaPicture gl;
    ASSERT_TRUE(renderer->Present(gl));
    SoftwareYuvRenderer reference;
    ASSERT_TRUE(reference.SetupConfigurations(c.dw, c.dh));
    reference.RenderFrame(frame.get(), c.extraHeight, 0);
    RgbaPicture sw;
    ASSERT_TRUE(reference.Present(sw));
    ASSERT_EQ(gl.width, sw.width);
    ASSERT_EQ(gl.height, sw.height);
    // Within 2 levels per channel. Red and blue multiply chroma by 1.402 and 1.772: where the
    // GPU's 8-bit filtering of a scaled chroma plane rounds it one level the other way, a few
    // pixels differ by 3.
    int worst = 0, over = 0;
    for (size_t i = 0; i < gl.bytes.size(); i += 4) {
      int d = 0;
      for (size_t k = 0; k < 4; ++k) d = std::max(d, std::abs(gl.bytes[i + k] - sw.bytes[i + k]));
      worst = std::max(worst, d);
      over += d > 2;
    }
    EXPECT_LE(worst, 3);
    EXPECT_LE(over, c.dw * c.dh / 500) << "pixels that differ by 3";
    if (c.fw == c.dw && c.fh == c.dh + c.extraHeight) {
      EXPECT_LE(worst, 2) << "unscaled planes need no filtering";
    }
  }
}

// Where no GPU is present, swscale draws straight into the window's picture format: the same
// placement (crop, black where the viewport leaves room) and colours as the reference. Its
// scaler filters chroma differently from a GPU sampling each plane, so single pixels on the
// pattern's steepest chroma slopes differ by a few levels; the picture as a whole does not.
TEST(SwsBgraRenderer, DrawsWhatTheReferenceDraws) {
  struct Case {
    int fw, fh, dw, dh, extraHeight, extraWidth;
  };
  for (const Case c :
       {Case{320, 240, 320, 240, 0, 0}, Case{176, 144, 320, 240, 0, 0}, Case{175, 143, 320, 240, 0, 0},
        Case{320, 256, 320, 240, 16, 0}, Case{320, 224, 320, 240, -16, 0}, Case{640, 480, 320, 240, 0, 0},
        Case{352, 240, 320, 240, 0, 32}, Case{288, 240, 320, 240, 0, -32},
        // Shown at exactly half the size (halved, then converted; 640 x 480 above): cut rows, cut
        // columns, larger, the narrowest; and half sizes too narrow for that, scaled as before.
        Case{640, 512, 320, 240, 16, 0}, Case{704, 480, 320, 240, 0, 32}, Case{1280, 960, 640, 480, 0, 0},
        Case{64, 48, 32, 24, 0, 0}, Case{16, 12, 8, 6, 0, 0}, Case{48, 36, 24, 18, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.fw) + "x" + std::to_string(c.fh) + " extra " + std::to_string(c.extraHeight) + "/" +
                 std::to_string(c.extraWidth));
    auto frame = PatternFrame(c.fw, c.fh);
    SwsBgraRenderer sws;
    ASSERT_TRUE(sws.SetupConfigurations(c.dw, c.dh));
    sws.RenderFrame(frame.get(), c.extraHeight, c.extraWidth);
    const platform::graphics::ImageRef image = sws.PresentImage();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), c.dw);
    ASSERT_EQ(image->pixelHeight(), c.dh);
    RgbaPicture drawn;
    ASSERT_TRUE(sws.Present(drawn));
    SoftwareYuvRenderer reference;
    ASSERT_TRUE(reference.SetupConfigurations(c.dw, c.dh));
    reference.RenderFrame(frame.get(), c.extraHeight, c.extraWidth);
    RgbaPicture sw;
    ASSERT_TRUE(reference.Present(sw));
    long total = 0;
    int worst = 0;
    for (size_t i = 0; i < sw.bytes.size(); i += 4) {
      for (size_t k = 0; k < 4; ++k) {
        const int d = std::abs(drawn.bytes[i + k] - sw.bytes[i + k]);
        total += d;
        worst = std::max(worst, d);
      }
    }
    const double mean = static_cast<double>(total) / static_cast<double>(sw.bytes.size());
    EXPECT_LE(mean, 2.0);
    EXPECT_LE(worst, 40);
    // The viewport's edges: black exactly where the reference leaves black.
    const int blackRows = std::max(0, -c.extraHeight);
    const int blackColumns = std::max(0, -c.extraWidth);
    for (int y = 0; y < blackRows; ++y) EXPECT_EQ(drawn.Pixel(c.dw / 2, y)[1], 0) << "row " << y;
    for (int x = c.dw - blackColumns; x < c.dw; ++x) EXPECT_EQ(drawn.Pixel(x, c.dh / 2)[1], 0) << "column " << x;
    EXPECT_EQ(drawn.Pixel(c.dw / 2, c.dh / 2)[3], 255) << "opaque";
  }
}

TEST(GlesRenderer, PlanesThatDoNotFitKeepThePreviousPicture) {
  std::string why;
  auto gles = QVMovieRenderer_YUV::Create(&why);
  if (!gles) GTEST_SKIP() << "no GLES2 through surfaceless EGL here: " << why;
  ASSERT_TRUE(gles->SetupConfigurations(16, 16));
  auto white = MakeYuvFrame(
      16, 16, 0, [](int, int) { return 255; }, [](int, int) { return 128; }, [](int, int) { return 128; });
  gles->RenderFrame(white.get(), 0, 0);
  auto broken = MakeGreyFrame(16, 16, 0);
  broken->height = 20;
  gles->RenderFrame(broken.get(), 0, 0);
  RgbaPicture p;
  ASSERT_TRUE(gles->Present(p));
  EXPECT_EQ(p.Pixel(8, 8)[0], 255);
}

int RedAt(const platform::graphics::Image& image, int x, int y) {
  return static_cast<int>(std::lround(image.pixelAt(x, y).r * 255));
}

TEST(VideoView, DrawsEachFrameItIsHandedAndFollowsLayout) {
  QVMovieGLView_Cocoa::SetRendererFactory([] { return std::make_unique<SoftwareYuvRenderer>(); });
  QVMovieGLView_Cocoa view(320, 240);
  view.setVideoWidthScale(4);
  view.setVideoHeightScale(3);
  int presents = 0;
  view.onPresent = [&] { ++presents; };
  EXPECT_EQ(view.renderer(), nullptr) << "nothing made before the first frame";
  EXPECT_FALSE(view.image());
  ASSERT_TRUE(view.renderFrame(*TopStripFrame(320, 224)));
  EXPECT_EQ(presents, 1);
  ASSERT_TRUE(view.image());
  EXPECT_EQ(view.image()->pixelWidth(), 320);
  EXPECT_EQ(RedAt(*view.image(), 5, 0), 0) << "the view's 4:3 crop applies";
  EXPECT_EQ(RedAt(*view.image(), 5, 20), 255);
  view.setBounds(160, 120);
  EXPECT_EQ(view.image()->pixelWidth(), 320) << "the picture stays until the next frame";
  ASSERT_TRUE(view.renderFrame(*MakeGreyFrame(320, 240, 40)));
  EXPECT_EQ(presents, 2);
  EXPECT_EQ(view.image()->pixelWidth(), 160);
  EXPECT_EQ(view.image()->pixelHeight(), 120);
  QVMovieGLView_Cocoa::SetRendererFactory(nullptr);
}

}  // namespace
