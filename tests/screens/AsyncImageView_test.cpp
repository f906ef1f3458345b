/*
 * Drives an image view through real downloads from a local HTTP peer and checks what it shows,
 * caches and reports. Two clocks are at work: downloads run on the scheduler's threads in real
 * time, while the fade to a new picture moves only when a test advances the loop's virtual clock.
 * A test therefore waits for the recorder to count a finish, then advances past the fade, and only
 * then looks at the new picture. The download manager and the cache are shared by the whole
 * process, so the fixture points the cache at its own folder and empties the queue at the end.
 */
#include "screens/AsyncImageView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageFakeDownloadCache.h"
#include "dataservice/ImageFileManager.h"
#include "peers/HttpServicePeer.h"
#include "peers/ImageRoutes.h"
#include "platform/AppFolders.h"
#include "platform/NotificationCenter.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using peers::ImageRoutes;

namespace {

// An upper bound only: under the thread sanitizer on a loaded machine, making and decoding the
// 4000x3000 picture alone takes tens of seconds.
constexpr auto kGenerous = std::chrono::seconds(120);

// One recorder hears every view that makeView builds in a test, so its counts are sums: when a
// second view finishes, finishes is 2.
struct Recorder : AsyncImageViewDelegate, AsyncImageViewDownloadDelegate {
  std::vector<std::string> startedUrls;
  int finishes = 0;
  std::vector<std::pair<int32_t, std::string>> failures;
  int taps = 0;

  void asyncImageViewDidTap(AsyncImageView&) override { ++taps; }
  void asyncImageViewStartLoadingWithFinalUrl(const std::string& url) override { startedUrls.push_back(url); }
  void asyncImageViewLoadingFinish(AsyncImageView&) override { ++finishes; }
  void asyncImageViewLoadingFail(int32_t code, const std::string& url) override { failures.emplace_back(code, url); }
};

class AsyncImageViewTest : public ::testing::Test {
 protected:
  AsyncImageViewTest() {
    // The root is set before the shared cache works out its path again; the other way round the
    // cache would keep pointing into the previous test's folder.
    platform::AppFolders::setSandboxRoot(dir.path());
    ImageFakeDownloadCache::sharedCache().rebuildStoragePath();
    peers::installImageRoutes(peer);
    finishToken = platform::NotificationCenter::defaultCenter().observe(
        kImageDownloadNotification, nullptr, [this](const platform::Notification&) { ++finished; });
  }
  ~AsyncImageViewTest() override {
    // Let the scheduler's workers finish what this test queued before the loop goes.
    testsupport::runMainUntil([] { return ImageDownLoadManager::shareImageDownLoadManager().waitingUrls().empty(); },
                              kGenerous);
  }

  std::shared_ptr<AsyncImageView> makeView(ui::Rect frame = {0, 0, 80, 60}) {
    auto view = std::make_shared<AsyncImageView>(frame);
    view->setDelegate(recorder);
    view->setDownloadDelegate(recorder);
    return view;
  }

  std::string url(const std::string& path) const { return peer.baseUrl() + path; }

  // Downloads happen in real time on the scheduler's threads; the virtual clock stands still.
  bool waitFinished(int count) {
    return testsupport::runMainUntil([&] { return finished >= count; }, kGenerous);
  }

  void cache(const std::string& u) {
    const int before = finished;
    // Downloads without a view, so the recorder counts nothing. The wait is for one more than
    // before, because earlier downloads of the test are in the count too.
    AsyncImageView::preloadImageWithUrl(u, false, false);
    ASSERT_TRUE(waitFinished(before + 1));
    ASSERT_TRUE(ImageFileManager::fileExistsForResourceAtURL(u));
  }

  // Draws the view into build/.../AsyncImageView-<name>.png for a look.
  void draw(ui::View& view, const std::string& name) {
    // Rendering happens even when KUV_DRAW_DIR names no folder, so a view that cannot be drawn
    // fails the test; just the file is left out.
    const auto picture = ui::renderView(view, 2);
    ASSERT_TRUE(picture);
    const char* out = std::getenv("KUV_DRAW_DIR");
    if (out) picture->writePNG(fs::path(out) / ("AsyncImageView-" + name + ".png"));
  }

  testsupport::TempDir dir;
  platform::TestMainLoop loop;  // virtual clock: the fade runs on it
  peers::HttpServicePeer peer;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
  int finished = 0;
  // Declared last and so destroyed first: the callback counts through this and must not run once
  // the fixture's members are going.
  platform::ObserverToken finishToken;
};

ui::ImageRef placeholderPicture() {
  const std::string png = peers::pngPicture({10, 10, 0});
  return ui::Image::fromData(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
}

// The change takes about two seconds of virtual time: the button, still empty, fades out in the
// first, gets the picture at its end, and fades in during the second. The clock stops at 500,
// 1000, 1500 and 2100 ms.
TEST_F(AsyncImageViewTest, PlaceholderThenFadeThenPictureOnTheClock) {
  auto view = makeView();
  const std::string tagged = url(ImageRoutes::kTagged);
  const auto placeholder = placeholderPicture();
  view->loadImageWithUrl(tagged, placeholder, false, false);
  ASSERT_TRUE(view->placeholderImageView());
  EXPECT_EQ(view->placeholderImageView()->image(), placeholder);
  EXPECT_EQ(view->placeholderImageView()->superview().get(), view.get());
  EXPECT_EQ(view->placeholderImageView()->contentMode(), ui::ContentMode::Center);
  EXPECT_FALSE(view->imageViewButton());
  draw(*view, "1-placeholder");

  ASSERT_TRUE(testsupport::runMainUntil([&] { return recorder->finishes == 1; }, kGenerous));
  EXPECT_EQ(recorder->startedUrls, std::vector<std::string>{tagged});
  EXPECT_TRUE(view->isRefreshImage());
  EXPECT_FALSE(view->placeholderImage());
  // By the time the finish is reported the placeholder has already left the view, and the empty
  // button has taken its place.
  EXPECT_FALSE(view->placeholderImageView()->superview());
  auto button = view->imageViewButton();
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->backgroundImage(ui::ControlStateNormal));  // swapped only halfway through

  loop.advance(std::chrono::milliseconds(500));
  // The wide margin leaves room for a fade that is not linear.
  EXPECT_NEAR(button->presentedAlpha(), 0.5, 0.2);
  EXPECT_FALSE(button->backgroundImage(ui::ControlStateNormal));
  loop.advance(std::chrono::milliseconds(500));
  ASSERT_TRUE(button->backgroundImage(ui::ControlStateNormal));
  EXPECT_EQ(button->backgroundImage(ui::ControlStateNormal)->pixelWidth(), ImageRoutes::kTaggedSpec.width);
  EXPECT_NEAR(button->presentedAlpha(), 0.0, 0.05);
  EXPECT_TRUE(view->isRefreshImage());
  loop.advance(std::chrono::milliseconds(500));
  draw(*view, "2-fading-in");
  loop.advance(std::chrono::milliseconds(600));
  EXPECT_NEAR(button->presentedAlpha(), 1.0, 1e-9);
  // The refresh flag clears only when the fade in has ended, not when the picture is swapped at
  // 1000 ms.
  EXPECT_FALSE(view->isRefreshImage());
  // What is drawn is the downloaded pattern: the bright square at its place.
  const auto drawn = ui::renderView(*view, 1);
  const auto expected = peers::pictureColorAt(ImageRoutes::kTaggedSpec, 0, 0);
  const ui::Color c = drawn->pixelAt(0, 0);
  // The expected colour is packed as red, green, blue from the high byte down: for 0xF0F0F0 the
  // shift and mask give 240. A difference of up to 24 in 255 is allowed, as the picture is drawn
  // at the view's size.
  EXPECT_NEAR(c.r * 255, (expected >> 16) & 0xff, 24);
  EXPECT_NEAR(c.b * 255, expected & 0xff, 24);
  draw(*view, "3-picture");
}

TEST_F(AsyncImageViewTest, CachedPictureShowsAtOnceAndTheDownloadBringsNothingNew) {
  const std::string gif = url(ImageRoutes::kGif);
  cache(gif);
  auto view = makeView();
  view->loadImageByImageViewWithUrl(gif, false, false);
  // Read before the loop turns, so the picture can only have come from the cache.
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->pixelWidth(), ImageRoutes::kGifSpec.width);
  EXPECT_FALSE(view->imageViewButton());
  ASSERT_TRUE(testsupport::runMainUntil([&] { return recorder->finishes == 1; }, kGenerous));
  EXPECT_FALSE(view->isRefreshImage());
  // The single request is the one made by cache; the view's own load reported a finish without
  // asking the server again.
  EXPECT_EQ(peer.requestCount(ImageRoutes::kGif), 1u);
  draw(*view, "gif-in-image-view");

  // The image-view operation with needRefresh presents a button, as its button sister does.
  auto refreshed = makeView();
  refreshed->loadImageByImageViewWithUrlNeedRefresh(gif, true, false);
  ASSERT_TRUE(refreshed->imageViewButton());
  EXPECT_TRUE(refreshed->imageViewButton()->backgroundImage(ui::ControlStateNormal));
  EXPECT_FALSE(refreshed->imageView());
  EXPECT_FALSE(refreshed->image());
  ASSERT_TRUE(testsupport::runMainUntil([&] { return recorder->finishes == 2; }, kGenerous));
}

TEST_F(AsyncImageViewTest, FailedDownloadLoadsTheStandbyUrlOnceAndReportsEachFailure) {
  auto view = makeView();
  const std::string bad = url(ImageRoutes::kNotImage);
  const std::string standby = url(ImageRoutes::kTagged);
  view->loadImageWithUrl(bad, standby, false, false);
  ASSERT_TRUE(testsupport::runMainUntil([&] { return recorder->finishes == 1; }, kGenerous));
  // Code 2 comes with the URL that failed, here for an answer that is no usable picture; a URL
  // refused before a download gets code 1.
  EXPECT_EQ(recorder->failures, (std::vector<std::pair<int32_t, std::string>>{{2, bad}}));
  EXPECT_EQ(view->currentUrl(), standby);
  EXPECT_TRUE(view->isUsedStandByUrl());
  EXPECT_TRUE(view->standByUrl().empty());  // used once
  loop.advance(std::chrono::milliseconds(2100));
  ASSERT_TRUE(view->imageViewButton());
  EXPECT_TRUE(view->imageViewButton()->backgroundImage(ui::ControlStateNormal));

  // A failing fallback reports again and nothing more is tried.
  auto other = makeView();
  const std::string alsoBad = url(ImageRoutes::kTruncated);
  recorder->failures.clear();
  other->loadImageWithUrl(bad, alsoBad, false, false);
  ASSERT_TRUE(testsupport::runMainUntil([&] { return recorder->failures.size() == 2; }, kGenerous));
  EXPECT_EQ(recorder->failures, (std::vector<std::pair<int32_t, std::string>>{{2, bad}, {2, alsoBad}}));
  // The condition is never met, so the loop turns for its full 200 ms and a third attempt would
  // have a chance to show.
  loop.runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(recorder->failures.size(), 2u);
  EXPECT_EQ(peer.requestCount(ImageRoutes::kTruncated), 1u);
}

TEST_F(AsyncImageViewTest, CachedStandbyShowsAtOnceAndIsReplacedWithTheFade) {
  const std::string standby = url(ImageRoutes::kGif);
  cache(standby);
  auto view = makeView();
  view->loadImageWithUrl(url(ImageRoutes::kTagged), standby, true, false);
  // The standby picture is in place as soon as the call returns, while the main URL is still to be
  // fetched.
  EXPECT_TRUE(view->isLoadStandByImg());
  ASSERT_TRUE(view->imageViewButton());
  auto shown = view->imageViewButton()->backgroundImage(ui::ControlStateNormal);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->pixelWidth(), ImageRoutes::kGifSpec.width);
  ASSERT_TRUE(testsupport::runMainUntil([&] { return recorder->finishes == 1; }, kGenerous));
  loop.advance(std::chrono::milliseconds(2100));
  shown = view->imageViewButton()->backgroundImage(ui::ControlStateNormal);
  EXPECT_EQ(shown->pixelWidth(), ImageRoutes::kTaggedSpec.width);
}

TEST_F(AsyncImageViewTest, UrlsThatCannotBeDownloadedAreRefusedWithCodeOne) {
  auto view = makeView();
  // An empty text, a scheme in capitals, a file URL and a URL without a scheme. The check is case
  // sensitive, and the failure is reported before the call returns, so nothing is waited for.
  for (const std::string& u :
       std::vector<std::string>{"", "HTTP://127.0.0.1/a.png", "file:///etc/passwd", "www.example.com/a.png"}) {
    recorder->failures.clear();
    view->loadImageWithUrl(u, placeholderPicture(), false, false);
    EXPECT_EQ(recorder->failures, (std::vector<std::pair<int32_t, std::string>>{{1, u}}));
  }
  // A refused load does not put up the placeholder it was given.
  EXPECT_FALSE(view->placeholderImageView());
  EXPECT_TRUE(ImageDownLoadManager::shareImageDownLoadManager().waitingUrls().empty());
  EXPECT_TRUE(peer.requests().empty());
}

TEST_F(AsyncImageViewTest, LargePictureIsShownReducedToTheLongestSide) {
  auto view = makeView({0, 0, 200, 150});
  view->loadImageByImageViewWithUrl(url(ImageRoutes::kLarge), false, true);
  ASSERT_TRUE(testsupport::runMainUntil([&] { return recorder->finishes == 1; }, kGenerous));
  loop.advance(std::chrono::milliseconds(2100));
  ASSERT_TRUE(view->image());
  // The source is 4000x3000: the longest side comes down to 2048 and the other to 3000 * 2048 /
  // 4000 = 1536.
  EXPECT_EQ(view->image()->pixelWidth(), 2048);
  EXPECT_EQ(view->image()->pixelHeight(), 1536);
  draw(*view, "large-reduced");
}

TEST_F(AsyncImageViewTest, TwoViewsOfOneUrlBothSwapOnTheOneDownload) {
  auto first = makeView();
  auto second = makeView();
  first->loadImageByImageViewWithUrl(url(ImageRoutes::kSlow), false, false);
  second->loadImageByImageViewWithUrl(url(ImageRoutes::kSlow), false, false);
  ASSERT_TRUE(testsupport::runMainUntil([&] { return recorder->finishes == 2; }, kGenerous));
  loop.advance(std::chrono::milliseconds(2100));
  // The second view joins the download that the first began instead of starting its own, and both
  // end up with the same image.
  EXPECT_EQ(peer.requestCount(ImageRoutes::kSlow), 1u);
  ASSERT_TRUE(first->image());
  ASSERT_TRUE(second->image());
  EXPECT_EQ(first->image(), second->image());
}

TEST_F(AsyncImageViewTest, ColourRangesBecomeTransparentAndTheResultIsCachedUnderItsSuffix) {
  auto view = makeView({0, 0, 64, 48});
  const std::string tagged = url(ImageRoutes::kTagged);
  // The pattern's bright square is 0xF0F0F0; everything else is darker in red or green.
  TransparencyInfo info{{235, 255, 235, 255, 235, 255}, "mask", 0};
  view->loadImageWithUrl(tagged, false, false, info);
  ASSERT_TRUE(testsupport::runMainUntil([&] { return recorder->finishes == 1; }, kGenerous));
  loop.advance(std::chrono::milliseconds(2100));
  // The processed picture has a file of its own, found by the URL together with the suffix "mask".
  const auto processedPath = ImageFileManager::getImageStoragePathWithUrl(tagged, "mask");
  ASSERT_TRUE(processedPath);
  auto processed = ui::Image::fromFile(*processedPath);
  ASSERT_TRUE(processed);
  const auto spec = ImageRoutes::kTaggedSpec;
  int cleared = 0, kept = 0;
  for (int y = 0; y < spec.height; ++y) {
    for (int x = 0; x < spec.width; ++x) {
      // The ranges are pairs of lowest and highest value, one pair for each colour channel. 0xF0
      // is 240 and lies within 235 to 255, so the square is cleared; a pixel with a channel
      // outside its range stays opaque.
      const bool square = peers::pictureColorAt(spec, x, y) == 0xF0F0F0;
      const double a = processed->pixelAt(x, y).a;
      if (square) {
        EXPECT_EQ(a, 0) << x << "," << y;
        ++cleared;
      } else {
        EXPECT_EQ(a, 1) << x << "," << y;
        ++kept;
      }
    }
  }
  // Both counts must be above zero, or one branch of the loop would not have been tested.
  EXPECT_GT(cleared, 0);
  EXPECT_GT(kept, 0);
  const auto shown = view->imageViewButton()->backgroundImage(ui::ControlStateNormal);
  ASSERT_TRUE(shown);
  EXPECT_LT(shown->pixelAt(spec.width - 1, spec.height - 1).a + processed->pixelAt(0, 0).a, 3);
  draw(*view, "transparency");

  // Shown again from the cache: the processed file is used at once.
  auto again = makeView({0, 0, 64, 48});
  again->loadImageWithUrl(tagged, false, false, info);
  ASSERT_TRUE(again->imageViewButton());
  const auto local = again->imageViewButton()->backgroundImage(ui::ControlStateNormal);
  ASSERT_TRUE(local);
  int transparent = 0;
  for (int y = 0; y < spec.height; ++y) {
    // A comparison adds 1 or 0, so this counts the clear pixels, which must match the number found
    // in the stored file.
    for (int x = 0; x < spec.width; ++x) transparent += local->pixelAt(x, y).a == 0;
  }
  EXPECT_EQ(transparent, cleared);
  ASSERT_TRUE(testsupport::runMainUntil([&] { return recorder->finishes == 2; }, kGenerous));
}

TEST_F(AsyncImageViewTest, TapsOnTheViewAndOnItsButtonReachTheDelegate) {
  auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
  window->makeKeyAndVisible();
  auto view = makeView({20, 20, 80, 60});
  window->addSubview(view);
  // There is no button yet, so this tap is taken by the view itself.
  ui::TouchSimulator::tapView(view);
  EXPECT_EQ(recorder->taps, 1);
  // Puts a button on the view without a download.
  view->setButtonBackground(placeholderPicture());
  ASSERT_TRUE(view->imageViewButton());
  ui::TouchSimulator::tapView(view->imageViewButton());
  EXPECT_EQ(recorder->taps, 2);  // the button's touch up inside, the view's recognizer yields to it
}

}  // namespace
