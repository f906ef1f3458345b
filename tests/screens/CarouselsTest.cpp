/*
 * Runs two carousels, HYCycleScrollView and QVScrollView, on a simulated screen and loop, and
 * checks which page rests in the middle after timed turns, drags and taps. With several pages,
 * both lay the previous, current and next one side by side and rest at offset 320; a turn slides
 * on by one and the three are then set afresh around the new current page. Turning hangs on a
 * timer that is pending only while the carousel's screen is showing, so tests push the carousel on
 * a stack before they count time.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScreensTestEnvironment.h"
#include "platform/AppFolders.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollDragSimulator.h"
#include "screens/HYCycleScrollView.h"
#include "screens/PageControl.h"
#include "screens/QVScrollView.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;

namespace {

// Pictures nobody serves: they stay placeholders, which is all these tests look at.
const std::string kA = "http://127.0.0.1:1/a.png";
const std::string kB = "http://127.0.0.1:1/b.png";
const std::string kC = "http://127.0.0.1:1/c.png";

struct TapLog : HYCycleScrollViewDelegate {
  std::vector<int> taps;
  void didSelectImageView(int index) override { taps.push_back(index); }
};

std::vector<std::shared_ptr<ui::View>> threePages() {
  return {std::make_shared<ui::View>(ui::Rect{0, 0, 320, 124}), std::make_shared<ui::View>(ui::Rect{0, 0, 320, 124}),
          std::make_shared<ui::View>(ui::Rect{0, 0, 320, 124})};
}

struct CarouselTest : ::testing::Test {
  testsupport::TempDir dir;
  ScreensTestEnvironment env;
  std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
  std::shared_ptr<QVNavigationController> navigation;

  CarouselTest() {
    platform::AppFolders::setSandboxRoot(dir.path());
    navigation = env.showRootStack(root);
  }
  // A screen holding `carousel`, pushed on the root stack.
  std::shared_ptr<ui::ViewController> pushScreenWith(const std::shared_ptr<ui::View>& carousel) {
    auto screen = std::make_shared<ui::ViewController>();
    screen->view()->addSubview(carousel);
    navigation->pushViewController(screen, false);
    env.loop.runUntilIdle();
    return screen;
  }
  // One timer period and the page-turn animation after it.
  void turn(double seconds) { env.loop.advance(platform::seconds(seconds + 0.5)); }
  // Timers are looked up by the address of the view, so a count of 0 means that none is tied to
  // that view, whoever still owns it.
  [[nodiscard]] size_t timersOf(const ui::View& view) const {
    return platform::RunLoop::main().pendingTimerCount(&view);
  }
};

TEST_F(CarouselTest, ThreePicturesTurnEveryFiveSecondsAndWrapWithThePageControlFollowing) {
  auto banner = HYCycleScrollView::make({0, 0, 320, 124}, {kA, kB, kC});
  pushScreenWith(banner);
  EXPECT_EQ(banner->currentPage(), 1);
  // The slots hold previous, current and next: with page 1 of 3 current, that is kC, kA, kB.
  // currentPage counts from 1, while the page control and the reported tap count from 0.
  EXPECT_EQ(banner->currentImagesArray(), (std::array<std::string, 3>{kC, kA, kB}));
  EXPECT_EQ(banner->scrollView()->contentOffset().x, 320);
  EXPECT_FALSE(banner->pageControl()->isHidden());
  EXPECT_EQ(banner->pageControl()->numberOfPages(), 3);
  env.loop.advance(4900ms);
  EXPECT_EQ(banner->currentPage(), 1);
  struct Step {
    int page;
    std::array<std::string, 3> shown;
  };
  for (const auto& step : {Step{2, {kA, kB, kC}}, Step{3, {kB, kC, kA}}, Step{1, {kC, kA, kB}}}) {
    // 4.9 s have passed, so the first turn needs 0.1 s more, and with the extra 0.5 s the clock
    // stands at 5.5 s. The later steps advance 4.5 + 0.5 = 5 s, to 10.5 s and 15.5 s, again half a
    // second past a turn.
    turn(step.page == 2 ? 0.1 : HYCycleScrollView::kTurnSeconds - 0.5);
    EXPECT_EQ(banner->currentPage(), step.page);
    EXPECT_EQ(banner->currentImagesArray(), step.shown);
    EXPECT_EQ(banner->pageControl()->currentPage(), step.page - 1);
    EXPECT_EQ(banner->scrollView()->contentOffset().x, 320) << "rests on the middle page";
  }
  auto log = std::make_shared<TapLog>();
  banner->setDelegate(log);
  banner->handleTap();
  EXPECT_EQ(log->taps, std::vector<int>{0});
}

TEST_F(CarouselTest, OnePictureHasNoPageControlAndTurnsOnlyAfterADrag) {
  auto banner = HYCycleScrollView::make({0, 0, 320, 124}, {kA});
  pushScreenWith(banner);
  EXPECT_TRUE(banner->pageControl()->isHidden());
  // A fire date in the distant future pauses the timer without removing it, so the end of a drag
  // can set it going again.
  EXPECT_EQ(banner->animationTimer()->fireDate(), platform::Timer::distantFuture());
  ASSERT_EQ(banner->scrollView()->subviews().size(), 2u);  // the picture and its frame overlay
  // The picture is inset by 4 on either side of the middle page: x = 320 + 4 and width = 320 - 8.
  EXPECT_EQ(banner->scrollView()->subviews()[0]->frame(), (ui::Rect{324, 5, 312, 112}));

  ui::ScrollDragSimulator drag(banner->scrollView());
  drag.begin();
  drag.release();
  EXPECT_EQ(banner->animationTimer()->fireDate(), env.loop.now() + 5s);
  turn(HYCycleScrollView::kTurnSeconds);
  EXPECT_EQ(banner->currentPage(), 1);
  EXPECT_EQ(banner->scrollView()->contentOffset().x, 320) << "slid one page on and rebuilt the same page";
}

TEST_F(CarouselTest, ADragPausesTheTurningAndItsEndResumesItFiveSecondsLater) {
  auto banner = HYCycleScrollView::make({0, 0, 320, 124}, {kA, kB, kC});
  pushScreenWith(banner);
  env.loop.advance(3s);
  ui::ScrollDragSimulator drag(banner->scrollView());
  drag.begin();
  drag.moveTo({330, 0}, 1s);
  env.loop.advance(20s);  // the finger rests
  EXPECT_EQ(banner->currentPage(), 1);
  drag.release();
  drag.settle();
  // 3 of the 5 seconds had passed before the drag. Were the remaining 2 s carried over, the page
  // would have turned within these 4.5 s; a fresh period starts instead.
  env.loop.advance(4500ms);
  EXPECT_EQ(banner->currentPage(), 1);
  turn(0.5);
  EXPECT_EQ(banner->currentPage(), 2);
}

TEST_F(CarouselTest, APoppedOrCoveredScreenLeavesNoTimerOfItsCarouselsAndReturningResumesThem) {
  auto banner = HYCycleScrollView::make({0, 0, 320, 124}, {kA, kB, kC});
  auto carousel = QVScrollView::make({0, 130, 320, 124}, 3.5);
  const auto pages = threePages();
  carousel->setFetchContentViewAtIndex([&pages](int i) { return pages[static_cast<size_t>(i)]; });
  carousel->setTotalPagesCount([] { return 3; });
  auto screen = pushScreenWith(banner);
  screen->view()->addSubview(carousel);
  EXPECT_EQ(timersOf(*banner), 1u);
  EXPECT_EQ(timersOf(*carousel), 1u);

  // Covered by another screen: nothing turns; uncovered: both turn again.
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  env.loop.runUntilIdle();
  EXPECT_EQ(timersOf(*banner), 0u);
  EXPECT_EQ(timersOf(*carousel), 0u);
  navigation->popViewControllerAnimated(false);
  env.loop.runUntilIdle();
  EXPECT_EQ(timersOf(*banner), 1u);
  EXPECT_EQ(timersOf(*carousel), 1u);
  // Advances 5.5 s: the banner turns once at 5 s and the carousel once at 3.5 s, its next turn not
  // being due until 7 s.
  turn(HYCycleScrollView::kTurnSeconds);
  EXPECT_EQ(banner->currentPage(), 2);
  EXPECT_EQ(carousel->currentPageIndex(), 1);

  // Popped, while something else still holds both views: no timer of them is left.
  navigation->popViewControllerAnimated(false);
  screen.reset();
  env.loop.runUntilIdle();
  EXPECT_EQ(timersOf(*banner), 0u);
  EXPECT_EQ(timersOf(*carousel), 0u);
  // Six periods of the banner go by, so a timer still running would have moved it off page 2.
  env.loop.advance(30s);
  EXPECT_EQ(banner->currentPage(), 2);
}

TEST_F(CarouselTest, ACarouselOfTwoPagesShowsACopyAsItsNextPageAndTurningTwiceComesBack) {
  auto carousel = QVScrollView::make({0, 0, 320, 124}, 3.5);
  std::vector<std::shared_ptr<ui::View>> pages;
  for (int i = 0; i < 2; ++i) {
    pages.push_back(std::make_shared<ui::View>(ui::Rect{0, 0, 300, 124}));
    pages.back()->setBackgroundColor(i == 0 ? ui::Color::red() : ui::Color::blue());
  }
  int fetched = 0;
  carousel->setFetchContentViewAtIndex([&](int i) {
    ++fetched;
    return pages[static_cast<size_t>(i)];
  });
  carousel->setTotalPagesCount([] { return 2; });
  pushScreenWith(carousel);
  EXPECT_EQ(fetched, 2) << "the next page is not fetched: it is the previous one";
  // Slots are previous, current and next. With two pages the previous and the next are the same
  // one, and a view can hang in one place at a time, so the third slot gets an image of it.
  const auto& slots = carousel->contentViews();
  EXPECT_EQ(slots[0], pages[1]);
  EXPECT_EQ(slots[1], pages[0]);
  ASSERT_NE(dynamic_cast<ui::ImageView*>(slots[2].get()), nullptr);
  EXPECT_EQ(slots[2]->frame(), (ui::Rect{640, 0, 300, 124}));
  EXPECT_EQ(carousel->pageControl()->frame(), QVScrollView::kPageControlFrame);
  turn(3.5);
  EXPECT_EQ(carousel->currentPageIndex(), 1);
  EXPECT_EQ(carousel->pageControl()->currentPage(), 1);
  // The turn before left the clock at 3.5 + 0.5 = 4 s. Another 3.5 s bring it to 7.5 s, just past
  // the second turn at 7 s, which wraps from page 1 back to 0.
  turn(3.0);
  EXPECT_EQ(carousel->currentPageIndex(), 0);
  EXPECT_EQ(carousel->scrollView()->contentOffset().x, 320);
}

TEST_F(CarouselTest, ATapOnACarouselOfSeveralPagesReportsThePageAndTurnsAtOnce) {
  auto carousel = QVScrollView::make({0, 0, 320, 124}, 3.5);
  const auto pages = threePages();
  carousel->setFetchContentViewAtIndex([&pages](int i) { return pages[static_cast<size_t>(i)]; });
  carousel->setTotalPagesCount([] { return 3; });
  std::vector<int> taps;
  carousel->setTapActionBlock([&](int i) { taps.push_back(i); });
  pushScreenWith(carousel);
  env.loop.advance(1s);
  carousel->contentViewTapAction();
  EXPECT_EQ(taps, std::vector<int>{0});
  // At 1.5 s the timer's own first turn, due at 3.5 s, is still ahead, so the tap must have moved
  // the page. The index reported was 0, the page shown before the turn.
  env.loop.advance(500ms);
  EXPECT_EQ(carousel->currentPageIndex(), 1) << "turned at once, not 3.5 s after the last turn";
}

TEST_F(CarouselTest, ACarouselOfOnePageHoldsItsPageItselfAndOneWithoutADurationBuildsNothing) {
  auto single = QVScrollView::make({0, 0, 320, 124}, 3.5);
  auto page = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 124});
  single->setFetchContentViewAtIndex([&](int) { return page; });
  single->setTotalPagesCount([] { return 1; });
  std::vector<int> taps;
  single->setTapActionBlock([&](int i) { taps.push_back(i); });
  pushScreenWith(single);
  // A single page hangs directly on the carousel, and the scroll view, though created, stays
  // outside the view tree, so there is nothing to drag.
  EXPECT_EQ(page->superview().get(), single.get());
  EXPECT_EQ(single->scrollView()->superview(), nullptr);
  EXPECT_EQ(single->animationTimer()->fireDate(), platform::Timer::distantFuture());
  single->contentViewTapAction();
  EXPECT_EQ(taps, std::vector<int>{0});

  // A duration of 0 leaves scrollView null, so code that may meet such a carousel has to check
  // before using it.
  auto none = QVScrollView::make({0, 0, 320, 124}, 0);
  EXPECT_EQ(none->scrollView(), nullptr);
  EXPECT_TRUE(none->subviews().empty());
  EXPECT_EQ(timersOf(*none), 0u);
}

}  // namespace
