#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/GifLayout.h"
#include "platform/ui/Graphics.h"

namespace ui = platform::ui;

namespace {

// A GIF built by hand: a logical screen of any size with a two-colour palette (black, white),
// and frames that each paint one pixel at (x, 0) with colour `index`, with a given disposal.
class GifBuilder {
 public:
  GifBuilder(int width, int height) {
    bytes_ = {'G', 'I', 'F', '8', '9', 'a'};
    put16(width);
    put16(height);
    bytes_.insert(bytes_.end(), {0x80, 0, 0});              // global palette of 2 entries
    bytes_.insert(bytes_.end(), {0, 0, 0, 255, 255, 255});  // black, white
  }
  GifBuilder& frame(int x, int index, int disposal = 0) {
    bytes_.insert(bytes_.end(), {0x21, 0xF9, 4, static_cast<uint8_t>(disposal << 2), 10, 0, 0, 0});
    bytes_.push_back(0x2C);
    put16(x);
    put16(0);
    put16(1);
    put16(1);
    bytes_.push_back(0);
    // LZW with 2-bit minimum code size: clear (4), the pixel, end (5), in 3-bit codes.
    const int codes = 4 | (index << 3) | (5 << 6);
    bytes_.insert(bytes_.end(), {2, 2, static_cast<uint8_t>(codes & 0xff), static_cast<uint8_t>(codes >> 8), 0});
    return *this;
  }
  GifBuilder& frames(int count) {
    for (int i = 0; i < count; ++i) frame(0, i % 2);
    return *this;
  }
  [[nodiscard]] std::vector<uint8_t> bytes() const {
    auto out = bytes_;
    out.push_back(0x3B);
    return out;
  }

 private:
  void put16(int v) {
    bytes_.push_back(static_cast<uint8_t>(v & 0xff));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  std::vector<uint8_t> bytes_;
};

TEST(GifBudget, FramesTogetherMustFitThePixelBudget) {
  // 4096 x 4096 is a quarter of the budget: five frames would need 335 MB of frames (and as
  // much again in copies) from a file of a few hundred bytes and are refused before anything is
  // decoded.
  const auto five = GifBuilder(4096, 4096).frames(5).bytes();
  EXPECT_LT(five.size(), 200u);
  ASSERT_TRUE(ui::GifLayout::of(five));
  EXPECT_EQ(ui::GifLayout::of(five)->frames, 5);
  EXPECT_FALSE(ui::Image::fromData(five));

  const auto small = GifBuilder(64, 64).frames(5).bytes();
  auto image = ui::Image::fromData(small);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->frames().size(), 5u);
}

// A few dozen bytes may declare a screen that takes the decoder seconds and close to a gigabyte
// (its working screens and the copies count, not only the frames), or one wider than a picture
// can be drawn: refused from the header, before any pixel.
TEST(GifBudget, PictureBombsAreRefusedFromTheirHeader) {
  struct Case {
    int width, height, frames;
    bool decoded;
  };
  const Case cases[] = {
      {8192, 8192, 1, false},   // 43 bytes: five screens of 256 MB at work
      {65535, 1024, 1, false},  // wider than a picture can be
      {1024, 32768, 1, false},  // taller
      {3600, 3600, 5, false},   // 99 bytes: 13 screens of 52 MB
      {1024, 1024, 5, true},    // 13 screens of 4 MB: within the budget
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.frames);
    const auto bytes = GifBuilder(c.width, c.height).frames(c.frames).bytes();
    EXPECT_LT(bytes.size(), 200u);
    const auto image = ui::Image::fromData(bytes);
    EXPECT_EQ(bool(image), c.decoded);
    if (image) {
      EXPECT_EQ(image->frames().size(), size_t(c.frames));
    }
  }
}

TEST(GifBudget, FrameCountIsBounded) {
  const auto most = GifBuilder(2, 2).frames(ui::Image::kMaxAnimationFrames).bytes();
  auto image = ui::Image::fromData(most);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->frames().size(), size_t(ui::Image::kMaxAnimationFrames));
  EXPECT_FALSE(ui::Image::fromData(GifBuilder(2, 2).frames(ui::Image::kMaxAnimationFrames + 1).bytes()));
}

// The walk counts what the decoder would decode, also behind a control block of odd length,
// whose following bytes the decoder reads as block tags.
TEST(GifBudget, LayoutFollowsTheDecodersReadingOfOddBlocks) {
  auto bytes = GifBuilder(4096, 4096).bytes();
  bytes.pop_back();  // the trailer
  const auto frame = GifBuilder(4096, 4096).frame(0, 1).bytes();
  const std::vector<uint8_t> oneFrame(frame.begin() + 19 + 8, frame.end() - 1);  // descriptor and raster
  // A control block claiming 5 bytes: the decoder skips 5 and then meets image descriptors.
  bytes.insert(bytes.end(), {0x21, 0xF9, 5, 0, 0, 0, 0, 0});
  for (int i = 0; i < 5; ++i) bytes.insert(bytes.end(), oneFrame.begin(), oneFrame.end());
  bytes.push_back(0x3B);
  EXPECT_EQ(ui::GifLayout::of(bytes)->frames, 5);
  EXPECT_FALSE(ui::Image::fromData(bytes));
}

// "Restore to previous" from the third frame on made the decoder read before its own frame
// buffer; it now restores the background, as it does for the second frame.
TEST(GifBudget, RestoreToPreviousDecodesAsRestoreToBackground) {
  const auto bytes = GifBuilder(2, 1).frame(0, 1, 3).frame(1, 1, 3).frame(0, 0, 3).frame(1, 0, 3).bytes();
  const auto layout = ui::GifLayout::of(bytes);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->restorePreviousFlags.size(), 4u);
  auto image = ui::Image::fromData(bytes);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->frames().size(), 4u);
  // Each frame paints one pixel; the pixel of the frame before is restored to the background.
  EXPECT_EQ(image->frames()[0]->pixelAt(0, 0), ui::Color::white());
  EXPECT_EQ(image->frames()[1]->pixelAt(1, 0), ui::Color::white());
  EXPECT_EQ(image->frames()[1]->pixelAt(0, 0).a, 0);
  EXPECT_EQ(image->frames()[2]->pixelAt(0, 0), ui::Color::black());
  EXPECT_EQ(image->frames()[2]->pixelAt(1, 0).a, 0);
  EXPECT_EQ(image->frames()[3]->pixelAt(1, 0), ui::Color::black());
}

TEST(GifBudget, NotAGifHasNoLayout) {
  EXPECT_FALSE(ui::GifLayout::of(std::vector<uint8_t>{'G', 'I', 'F', '8', '8', 'a', 0, 0}));
  EXPECT_FALSE(ui::GifLayout::of(std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
}

}  // namespace
