#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "platform/Bundle.h"
#include "platform/ui/Graphics.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;
using testsupport::dataPath;

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Points the main bundle at the test bundle for one test.
struct BundleImageTest : ::testing::Test {
  std::filesystem::path saved = platform::Bundle::mainBundle().resourcePath();
  std::filesystem::path root = dataPath("ui/bundle");
  BundleImageTest() { platform::Bundle::mainBundle().setResourcePath(root); }
  ~BundleImageTest() override { platform::Bundle::mainBundle().setResourcePath(saved); }
};

}  // namespace

TEST(ImageDecode, PngKeepsItsAlphaAndJpegItsColour) {
  auto png = ui::Image::fromFile(dataPath("ui/rgba_half_red.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->pixelSize(), (ui::Size{4, 2}));
  EXPECT_EQ(png->scale(), 1);
  const auto c = png->pixelAt(3, 1);
  EXPECT_NEAR(c.r, 1, 0.02);
  EXPECT_NEAR(c.g, 0, 0.02);
  EXPECT_NEAR(c.a, 0.5, 0.01);
  EXPECT_EQ(png->pixelAt(4, 0), ui::Color::clear());  // outside

  auto jpg = ui::Image::fromData(readFile(dataPath("ui/blue16.jpg")), 2);
  ASSERT_TRUE(jpg);
  EXPECT_EQ(jpg->size(), (ui::Size{8, 8}));  // 16 px at scale 2
  const auto j = jpg->pixelAt(8, 8);
  EXPECT_NEAR(j.r, 0x33 / 255.0, 0.03);
  EXPECT_NEAR(j.g, 0x66 / 255.0, 0.03);
  EXPECT_NEAR(j.b, 0xCC / 255.0, 0.03);
  EXPECT_FALSE(jpg->isAnimated());
}

TEST(ImageDecode, AnimatedGifGivesEveryFrameWithItsDelay) {
  auto gif = ui::Image::fromFile(dataPath("ui/anim3.gif"));
  ASSERT_TRUE(gif);
  EXPECT_TRUE(gif->isAnimated());
  ASSERT_EQ(gif->frames().size(), 3u);
  EXPECT_EQ(gif->frameDelays(), (std::vector<double>{0.1, 0.2, 0.1}));
  EXPECT_NEAR(gif->duration(), 0.4, 1e-12);
  EXPECT_EQ(gif->pixelSize(), (ui::Size{10, 8}));
  EXPECT_EQ(gif->frames()[1]->pixelAt(5, 5), ui::Color::green());
  EXPECT_EQ(gif->frames()[2]->pixelAt(0, 0), ui::Color::blue());
  EXPECT_EQ(gif->pixelAt(9, 7), ui::Color::red());  // the picture itself is frame 0
}

TEST(ImageDecode, BrokenOrOversizedDataGivesNothing) {
  auto bytes = readFile(dataPath("ui/blue16.jpg"));
  EXPECT_FALSE(ui::Image::fromData(std::span<const uint8_t>(bytes.data(), 20)));
  EXPECT_FALSE(ui::Image::fromData({}));
  const std::vector<uint8_t> text{'h', 'e', 'l', 'l', 'o'};
  EXPECT_FALSE(ui::Image::fromData(text));
  // A PNG header that claims 100000 × 100000 pixels is refused before any decoding.
  auto png = readFile(dataPath("ui/rgba_half_red.png"));
  ASSERT_GT(png.size(), 24u);
  png[16] = 0x00, png[17] = 0x01, png[18] = 0x86, png[19] = 0xA0;  // width 100000
  png[20] = 0x00, png[21] = 0x01, png[22] = 0x86, png[23] = 0xA0;  // height 100000
  EXPECT_FALSE(ui::Image::fromData(png));
  EXPECT_FALSE(ui::Image::fromFile(dataPath("ui/missing.png")));
}

TEST(ImageDecode, PngDataRoundTrips) {
  auto gif = ui::Image::fromFile(dataPath("ui/anim3.gif"));
  ASSERT_TRUE(gif);
  auto again = ui::Image::fromData(gif->frames()[1]->pngData());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->pixelAt(3, 3), ui::Color::green());
}

// A PNG written where the disk fills up (here: the process's file size limit, which fails the
// write as a full disk would) leaves the previous picture whole, never a truncated one.
TEST(ImageOutput, AWriteThatFailsLeavesThePreviousFile) {
  testsupport::TempDir dir;
  const auto path = dir.path() / "snapshot.png";
  auto small = ui::Image::fromFile(dataPath("ui/rgba_half_red.png"));
  ASSERT_TRUE(small && small->writePNG(path));
  const auto before = readFile(path);
  // A picture of noise does not compress: far larger than the limit below.
  std::vector<uint8_t> noise(size_t{256} * 256 * 4);
  uint32_t x = 12345;
  for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  auto large = ui::Image::fromRGBA(256, 256, noise, 1);
  ASSERT_TRUE(large);
  ASSERT_GT(large->pngData().size(), before.size() + 4096);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  tight.rlim_cur = before.size() + 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
  const bool written = large->writePNG(path);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(readFile(path), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left behind";
}

TEST_F(BundleImageTest, NamesFollowTheTwoTimesAndExtensionRule) {
  struct Case {
    const char* name;
    const char* expected;  // relative to the bundle, "" for none
  };
  const Case cases[] = {
      {"icon", "icon@2x.png"},
      {"icon.png", "icon@2x.png"},
      {"icon@2x", "icon@2x.png"},
      {"icon@2x.png", "icon@2x.png"},
      {"bg.jpg", "bg@2x.jpg"},
      {"bg", ""},  // "png" when no extension is given
      {"Demo.bundle/badge", "Demo.bundle/badge@2x.png"},
      {"Demo.bundle/badge.png", "Demo.bundle/badge@2x.png"},
      {"missing", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = ui::Image::pathForName(c.name);
    if (*c.expected == 0) {
      EXPECT_FALSE(path);
    } else {
      ASSERT_TRUE(path);
      EXPECT_EQ(std::filesystem::weakly_canonical(*path), std::filesystem::weakly_canonical(root / c.expected));
    }
  }
  auto icon = ui::Image::named("icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(ui::Image::named("icon.png"), icon) << "one decoded picture for every caller";
  EXPECT_EQ(icon->scale(), 2);
  EXPECT_EQ(icon->pixelSize(), (ui::Size{48, 48}));
  EXPECT_EQ(icon->size(), (ui::Size{24, 24}));
}

TEST_F(BundleImageTest, RefusedNamesReadNothingEvenWhenAFileMatches) {
  // Each of these would reach a real file if it were looked up as given.
  ASSERT_TRUE(std::filesystem::exists(root / "a b@2x.png"));
  ASSERT_TRUE(std::filesystem::exists(root / "../rgba_half_red.png"));
  const char* refused[] = {
      "a b",                              // a space
      "../rgba_half_red.png",             // leaves the bundle
      "Demo.bundle/../../rgba_half_red",  // through a known folder
      "/etc/hostname",                    // absolute
      "Other.bundle/badge",               // not a known folder
      "Demo.bundle/sub/badge",            // deeper than one known folder
      "Demo/badge",                       // a folder that is not a ".bundle"
      "room_weekRankMark_\xE4\xB8\x80",   // text from a server
      "x;rm -rf",
      "",
  };
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ui::Image::isAcceptableName(name));
    EXPECT_FALSE(ui::Image::pathForName(name));
    EXPECT_FALSE(ui::Image::named(name));
  }
  for (const char* ok : {"room_weekRankMark_12", "live_gift_count_3.png", "a-b.c@2x", "Demo.bundle/badge"}) {
    EXPECT_TRUE(ui::Image::isAcceptableName(ok)) << ok;
  }
}

TEST(ImageCaps, StretchableCapsLeaveAOnePointMiddle) {
  auto gif = ui::Image::fromFile(dataPath("ui/anim3.gif"));  // 10 × 8 at scale 1
  ASSERT_TRUE(gif);
  auto s = gif->stretchable(4, 3);
  ASSERT_TRUE(s->capInsets());
  EXPECT_EQ(*s->capInsets(), (ui::EdgeInsets{3, 4, 4, 5}));
  EXPECT_EQ(s->resizingMode(), ui::ImageResizingMode::Stretch);
  EXPECT_FALSE(gif->capInsets());  // the original is untouched
  auto r = gif->resizable({1, 2, 3, 4});
  EXPECT_EQ(r->resizingMode(), ui::ImageResizingMode::Tile);
  EXPECT_EQ(r->pixelSize(), gif->pixelSize());
}
