/*
 * Drives a plain pager and a lazily filled one with simulated drags and moves in code, then checks
 * the offsets, the current page and what the delegate heard. The lazy tests share a fixture whose
 * owner both makes the pages and records the callbacks, and page views are found again by their
 * tag. Animated moves run as a test advances the environment's loop, and drags are left to settle
 * before the resting state is checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestEnvironment.h"
#include "platform/ui/HorizontalPager.h"
#include "platform/ui/LazyScrollView.h"
#include "platform/ui/ScrollDragSimulator.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/ViewController.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;
using ui::HorizontalPager;
using ui::LazyScrollView;
using ui::Point;
using ui::Rect;
using ui::ScrollDragSimulator;

namespace {

TEST(HorizontalPager, PageOnRestIsTheOffsetOverTheWidthTruncated) {
  UiTestEnvironment env;
  auto pager = std::make_shared<HorizontalPager>(Rect{0, 0, 320, 200});
  env.window->addSubview(pager);
  pager->setNumberOfPages(3);
  EXPECT_EQ(pager->contentSize(), (ui::Size{960, 200}));
  // A slow drag past half a page settles on the next page.
  ScrollDragSimulator::drag(pager, {{100, 0}, {200, 0}}, 200ms);
  EXPECT_EQ(pager->contentOffset().x, 320);
  EXPECT_EQ(pager->currentPage(), 1);
  // 639 / 320 is just under 2, so truncation still gives page 1 where rounding would give 2.
  pager->setContentOffset({639, 0});
  EXPECT_EQ(pager->currentPage(), 1);
  // Pulled past the last page, the pager bounces back to it.
  pager->setContentOffset({640, 0});
  // Three pages of 320 make 640 the last resting offset (960 - 320), so this drag pulls 60 beyond
  // it.
  ScrollDragSimulator::drag(pager, {{700, 0}}, 50ms);
  EXPECT_EQ(pager->contentOffset().x, 640);
}

TEST(HorizontalPager, TurnsInCodeGoEitherWayAndWrapWhenAsked) {
  UiTestEnvironment env;
  auto pager = std::make_shared<HorizontalPager>(Rect{0, 0, 320, 200});
  pager->setNumberOfPages(3);
  // The first flag asks for animation, the second for wrapping. Without wrapping, a turn back from
  // page 0 stays there; with it, the turn lands on page 2.
  pager->turnBackward(false, false);
  EXPECT_EQ(pager->currentPage(), 0);
  pager->turnBackward(true, true);
  EXPECT_EQ(pager->currentPage(), 0);  // animated: still on its way
  env.loop.advance(400ms);
  EXPECT_EQ(pager->currentPage(), 2);
  pager->turnForward(false, false);
  EXPECT_EQ(pager->currentPage(), 2);
  pager->turnForward(false, true);
  EXPECT_EQ(pager->currentPage(), 0);
  // An index beyond the end is clamped to the last page, here 7 to 2.
  pager->turnToPage(7, false);
  EXPECT_EQ(pager->currentPage(), 2);
}

// A page provider and control delegate that write down what they see.
struct PageOwner : ui::LazyScrollViewDelegate {
  // Indices in the order the view asked for them; a repeated one would mean that a page was made
  // twice.
  std::vector<std::size_t> asked;
  std::vector<std::shared_ptr<ui::ViewController>> made;
  std::vector<double> reported;
  std::vector<std::size_t> rested;

  // The closure holds a bare pointer to this owner, so the owner must live as long as the view may
  // ask for pages.
  ui::LazyScrollView::PageProvider provider() {
    return [this](std::size_t index) {
      asked.push_back(index);
      auto controller = std::make_shared<ui::ViewController>();
      controller->view()->setTag(1000 + static_cast<int>(index));
      made.push_back(controller);
      return controller;
    };
  }
  // Only x is kept, so the recorded offsets are meaningful for horizontal paging alone.
  void lazyScrollViewDidScroll(LazyScrollView&, Point origin) override { reported.push_back(origin.x); }
  void lazyScrollViewDidEndDecelerating(LazyScrollView&, std::size_t page) override { rested.push_back(page); }
};

struct LazyFixture : ::testing::Test {
  UiTestEnvironment env;
  std::shared_ptr<LazyScrollView> lazy = std::make_shared<LazyScrollView>(Rect{0, 0, 320, 240});
  std::shared_ptr<PageOwner> owner = std::make_shared<PageOwner>();

  // The page count is left to the tests, because setting it makes the view ask for pages; ring and
  // direction can then be changed first.
  LazyFixture() {
    env.window->addSubview(lazy);
    lazy->setEnableCircularScroll(true);
    lazy->setControlDelegate(owner);
    lazy->setDataSource(owner->provider());
  }
  // Where page `index`'s view sits along the axis, or −1 when it is not in the view.
  double placeOf(int index) {
    // The superview check makes a page that is kept but not directly inside the lazy view count as
    // absent.
    auto v = lazy->viewWithTag(1000 + index);
    return v && v->superview() == lazy ? v->frame().x() : -1;
  }
};

TEST_F(LazyFixture, PagesAreMadeOnFirstNeedAndTheCurrentOneRestsAtTwoPageSizes) {
  lazy->setNumberOfPages(3);
  // The order follows the slots from left to right: the previous page, which on the ring is 2,
  // then the current page 0, then page 1. They sit at 320, 640 and 960.
  EXPECT_EQ(owner->asked, (std::vector<std::size_t>{2, 0, 1}));
  EXPECT_EQ(lazy->contentOffset(), (Point{640, 0}));
  EXPECT_EQ(placeOf(0), 640);
  EXPECT_EQ(placeOf(1), 960);
  EXPECT_EQ(placeOf(2), 320);
  EXPECT_TRUE(owner->reported.empty());  // nothing the user did
}

TEST_F(LazyFixture, UserDragReportsItsOffsetsAndTheNewPageThenReturnsToTheMiddle) {
  lazy->setNumberOfPages(3);
  ScrollDragSimulator drag(lazy);
  drag.begin();
  drag.moveAlong({{700, 0}, {800, 0}, {900, 0}}, 90ms);
  drag.release({500, 0});
  EXPECT_TRUE(drag.settle());
  // Stops the test here when there are too few reports, since the range below would otherwise run
  // past the end of the vector. The fourth report has to come from the settling after the release.
  ASSERT_GE(owner->reported.size(), 4u);
  EXPECT_EQ((std::vector<double>(owner->reported.begin(), owner->reported.begin() + 3)),
            (std::vector<double>{700, 800, 900}));
  // Page 1 waits in the next slot at 3 * 320 = 960. Once the drag rests there, the slots are laid
  // out afresh around page 1 and the offset jumps back to 640 unreported.
  EXPECT_EQ(owner->reported.back(), 960);  // where the user's movement ended, not the return
  EXPECT_EQ(owner->rested, (std::vector<std::size_t>{1}));
  EXPECT_EQ(lazy->currentPage(), 1u);
  EXPECT_EQ(lazy->contentOffset().x, 640);
  EXPECT_EQ(placeOf(1), 640);
  EXPECT_EQ(placeOf(2), 960);
  EXPECT_EQ(placeOf(0), 320);
  EXPECT_EQ(owner->asked.size(), 3u);  // made once, kept
}

TEST_F(LazyFixture, MovesInCodeWrapAroundAndAreNotReported) {
  lazy->setNumberOfPages(3);
  lazy->moveByPages(-1, true);  // 0 → 2, backward
  // Partway through, the offset lies between the middle slot (640) and the previous one (320),
  // which proves the backward direction.
  env.loop.advance(150ms);
  EXPECT_LT(lazy->contentOffset().x, 640);
  EXPECT_GT(lazy->contentOffset().x, 320);
  env.loop.advance(300ms);
  EXPECT_EQ(lazy->currentPage(), 2u);
  EXPECT_EQ(lazy->contentOffset().x, 640);
  // With page 2 resting, page 1 is its previous neighbour and would sit at 320. Asking for Forward
  // puts it in the next slot at once, before the animation has run.
  lazy->setPage(1, true, ui::PageTransition::Forward);  // 2 → 1 the long way round: via the next slot
  EXPECT_EQ(placeOf(1), 960);
  env.loop.advance(500ms);
  EXPECT_EQ(lazy->currentPage(), 1u);
  lazy->setPage(0, false);
  EXPECT_EQ(lazy->currentPage(), 0u);
  // 4 + 2 = 6 wraps to 0 among three pages. -4 + 0 must give 2, where a bare % in C++ would give
  // -1.
  EXPECT_EQ(lazy->pageIndexByAdding(4, 2), 0u);
  EXPECT_EQ(lazy->pageIndexByAdding(-4, 0), 2u);
  EXPECT_TRUE(owner->reported.empty());
  EXPECT_TRUE(owner->rested.empty());
}

TEST_F(LazyFixture, TwoPagesOnARingShowTheOtherPageOnTheSideDraggedTo) {
  lazy->setNumberOfPages(2);
  // With two pages, page 1 is both the previous and the next neighbour but has a single view. It
  // waits at 960 and moves to 320 once the offset drops below 640.
  EXPECT_EQ(placeOf(1), 960);
  ScrollDragSimulator drag(lazy);
  drag.begin();
  drag.moveTo({560, 0}, 50ms, 2);
  EXPECT_EQ(placeOf(1), 320);
  drag.release({-600, 0});
  drag.settle();
  EXPECT_EQ(lazy->currentPage(), 1u);
  EXPECT_EQ(owner->rested, (std::vector<std::size_t>{1}));
}

TEST_F(LazyFixture, WithoutTheRingADragBeyondTheEndsComesBack) {
  lazy->setEnableCircularScroll(false);
  lazy->setNumberOfPages(3);
  EXPECT_EQ(placeOf(2), -1);  // nothing before the first page
  // The drag heads for the empty slot before page 0, so it settles back at 640. The delegate still
  // hears of the rest, with the unchanged page.
  ScrollDragSimulator::drag(lazy, {{600, 0}, {500, 0}}, 60ms, {-800, 0});
  EXPECT_EQ(lazy->currentPage(), 0u);
  EXPECT_EQ(lazy->contentOffset().x, 640);
  EXPECT_EQ(owner->rested, (std::vector<std::size_t>{0}));
  lazy->moveByPages(5, false);
  EXPECT_EQ(lazy->currentPage(), 2u);
}

// An owner's target on the pan runs after the view moved the content, so it can hold the page
// in place while something else follows the finger (a side drawer opening over page 0).
TEST_F(LazyFixture, TargetOnThePanCanPinTheRestingOffset) {
  lazy->setNumberOfPages(3);
  int calls = 0;
  // Serves only as the target object that registration needs; the callback ignores its value.
  auto pinner = std::make_shared<int>(0);
  lazy->panGestureRecognizer()->addTarget(pinner, [&](int&, ui::GestureRecognizer&) {
    ++calls;
    // Twice the page size is the resting offset, 640. Writing it on each callback undoes the shift
    // the pan has just made, so no page turn follows the release.
    lazy->setContentOffset(lazy->createPoint(2 * lazy->pageSize()));
  });
  ui::TouchSimulator::pan({{100, 100}, {140, 100}, {180, 100}, {220, 100}}, 150ms);
  env.loop.advance(1s);
  EXPECT_GE(calls, 3);
  EXPECT_EQ(lazy->contentOffset().x, 640);
  EXPECT_EQ(lazy->currentPage(), 0u);
}

TEST_F(LazyFixture, VerticalDirectionPagesDownTheView) {
  lazy->setDirection(ui::LazyScrollDirection::Vertical);
  lazy->setNumberOfPages(3);
  EXPECT_EQ(lazy->createPoint(5), (Point{0, 5}));
  // Along this axis a page is 240 high: the rest is at 2 * 240 = 480, and the content holds five
  // slots, 5 * 240 = 1200.
  EXPECT_EQ(lazy->contentOffset(), (Point{0, 480}));
  EXPECT_EQ(lazy->contentSize(), (ui::Size{320, 1200}));
  ScrollDragSimulator::drag(lazy, {{0, 600}, {0, 700}}, 60ms, {0, 400});
  EXPECT_EQ(lazy->currentPage(), 1u);
  EXPECT_EQ(lazy->contentOffset(), (Point{0, 480}));
}

}  // namespace
