// Draws the video area's pages in each state and the rolling news to PNG files a person can
// open and look at. The folder is $KUV_PICTURE_DIR when set, else kuv_liveroom_pictures in the
// temporary folder; the test prints each path.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <vector>

#include "MediaPlayerFixture.h"
#include "dataservice/UserItem.h"
#include "liveroom/QVMovieKitView.h"
#include "liveroom/QVRollingNewsView.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Renderer.h"
#include "signalling/PresentGoodsItem.h"
#include "support/TestSupport.h"

namespace livetest {
namespace {

namespace ui = platform::ui;
using platform::seconds;
using Area = QVMediaPlayerViewController;

std::filesystem::path pictureDir() { return testsupport::pictureDir("kuv_liveroom_pictures"); }

// Renders at scale 2, so a page of 320x240 points comes out as 640x480 pixels and the callers'
// limits count pixels, not points. The checks are EXPECT because gtest's fatal ones need a void
// function; a failed render returns null.
ui::ImageRef writePicture(ui::View& view, const std::string& name) {
  auto picture = ui::renderView(view, 2);
  EXPECT_TRUE(picture);
  if (!picture) return nullptr;
  const auto path = pictureDir() / (name + ".png");
  EXPECT_TRUE(picture->writePNG(path)) << path;
  std::cout << "picture: " << path.string() << "\n";
  return picture;
}

// A decoded frame stand-in: colour bars over a vertical fade.
ui::ImageRef colourBars(int width, int height) {
  static const uint8_t kBars[7][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                                      {235, 16, 235},  {235, 16, 16},  {16, 16, 235}};
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Integer division keeps the index in 0 to 6: at width 640, x 0 to 91 gives bar 0, x 92
      // gives 644 / 640 = 1, and x 639 gives 4473 / 640 = 6.
      const auto* bar = kBars[x * 7 / width];
      // The fade runs from 1.0 in the top row to just over 0.4 in the bottom one. Each bar has a
      // channel of 235, which stays at 94 or more, so no pixel of the bars passes for black when
      // the bands are counted.
      const double shade = 0.4 + 0.6 * (height - y) / height;
      uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(bar[c] * shade);
      p[3] = 255;
    }
  }
  return ui::Image::fromRGBA(width, height, rgba, 1);
}

// How many pixels have this colour (within a small tolerance).
int pixelsOf(const ui::Image& picture, ui::Color colour) {
  // The tolerance of 0.02 is about five steps of an 8-bit channel, and all three colours must be
  // within it. Alpha is not compared.
  int n = 0;
  for (int y = 0; y < picture.pixelHeight(); ++y) {
    for (int x = 0; x < picture.pixelWidth(); ++x) {
      const auto c = picture.pixelAt(x, y);
      if (std::abs(c.r - colour.r) < 0.02 && std::abs(c.g - colour.g) < 0.02 && std::abs(c.b - colour.b) < 0.02) ++n;
    }
  }
  return n;
}

// One login fills three slots, and each is then driven to a different state, so the pages can be
// compared with the same grey. Slot 2 goes through its states one after another, and each picture
// must be written before the next call changes the page.
TEST_F(MediaPlayerTest, EveryPageStateDrawsToAPicture) {
  const ui::Color grey = ui::Color::rgb255(40, 40, 40);
  enter("12345");
  loginWithMics({micWithVideo(0, "A", 640, 360), mic(1, "B"), mic(2, "C")});

  // Slot 0 plays a letterboxed 16:9 picture.
  services->engine()->raise(kQVMobileRTPEventPlaying, 0);
  const auto video = area->kitViewForVideoView(manager->getVideoViewWithIndex(0), 0);
  video->setContents(colourBars(640, 360));
  // At 320 points wide a 16:9 picture is 180 high, which leaves 60 of the page's 240. Each
  // 30-point band is 60 pixel rows, so two bands hold 76800 pixels; the check asks for nine
  // tenths, 69120.
  const auto playing = writePicture(*page(0), "VideoArea-playing");
  // Black bands of 30 pt above and below the picture.
  EXPECT_GT(pixelsOf(*playing, ui::Color::black()), 2 * 640 * 60 * 9 / 10);

  // No playing event was raised for slot 1, so its page must still be mostly grey: over 153600 of
  // 307200 pixels.
  const auto starting = writePicture(*page(1), "VideoArea-starting");
  EXPECT_GT(pixelsOf(*starting, grey), 640 * 480 / 2);

  services->engine()->raise(kQVMobileRTPEventNoVideo, 2);
  const auto noVideo = writePicture(*page(2), "VideoArea-noVideo");
  EXPECT_LT(pixelsOf(*noVideo, grey), 640 * 480 / 10) << "the audio-only picture fills the page";
  area->noUserOnMicFor(2);
  writePicture(*page(2), "VideoArea-noPerformer");
  area->didEnterForeground(2);
  writePicture(*page(2), "VideoArea-retry");

  area->showMediaPlayerWithPlayerNumber(3);
  area->setGuideArrowsShowed(true, 0.3);
  const auto whole = writePicture(*area->view(), "VideoArea-withArrows");
  EXPECT_EQ(whole->pixelWidth(), 640);
  EXPECT_EQ(whole->pixelHeight(), 480);
}

TEST(LiveRoomPictures, TheRollingNewsDrawsToAPicture) {
  platform::TestMainLoop loop;
  KitReset kit;
  auto strip = QVRollingNewsView::loadFromLayout();
  ASSERT_TRUE(strip);
  // The lookup answers inside the call and with the same gift for whatever id it is given, so the
  // text never waits for a later answer.
  strip->setGiftLookup([](const std::string&, const std::function<void(std::optional<GiftItem>)>& completed) {
    GiftItem rose;
    rose.gift_Name = "玫瑰";
    rose.gift_Unit = "朵";
    completed(rose);
  });
  auto present = std::make_shared<PresentGoodsItem>();
  present->srcUserItem = std::make_shared<UserItem>();
  present->srcUserItem->userID = "1001";
  present->srcUserItem->userName = "小明";
  present->dstUserItem = std::make_shared<UserItem>();
  present->dstUserItem->userID = "2002";
  present->dstUserItem->userName = "主播甜甜";
  present->baseGoodId = present->goodId = "7";
  present->goodNumber = 99;
  NewsItem item;
  item.presentGoodsItem = present;
  item.sizeOfText = 17;
  item.moveStatus = 1;
  strip->addMessageItem(item);

  // The holder gives the strip a known backdrop: 320x20 points, drawn as 640x40 = 25600 pixels.
  // Whatever differs from its colour counts as text, and 500 such pixels, about 2 percent, are
  // enough.
  auto holder = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 20});
  holder->setBackgroundColor(ui::Color::rgb255(20, 20, 28));
  holder->addSubview(strip);
  strip->startAnimationText();
  loop.advance(seconds(10));
  const auto picture = writePicture(*holder, "RollingNews-at-10s");
  const auto background = ui::Color::rgb255(20, 20, 28);
  EXPECT_GT(640 * 40 - pixelsOf(*picture, background), 500) << "text has entered the strip";
}

}  // namespace
}  // namespace livetest
