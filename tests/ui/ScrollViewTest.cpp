/*
 * Exercises a scroll view through three kinds of input: offsets set by code, drags driven by
 * ScrollDragSimulator, and finger or wheel movement. The simulator names content offsets directly,
 * while TouchSimulator names finger positions, which pass through the gesture recognizers first. A
 * ScrollRecorder is the delegate, and tests compare its event order and offsets with the view's
 * final state. Animations and decelerations move on as the environment's loop advances, so a test
 * can look at them midway.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ScrollRecorder.h"
#include "UiTestEnvironment.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ScrollDragSimulator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TouchSimulator.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;
using ui::Point;
using ui::Rect;
using ui::ScrollDragSimulator;
using ui::ScrollView;

namespace {

// A 320 × 400 view over 320 × 1000 content: the vertical offset rests between 0 and 600 and there
// is nothing to scroll sideways. Many expected numbers below come from this range.
struct ScrollFixture : ::testing::Test {
  UiTestEnvironment env;
  std::shared_ptr<ScrollView> scroll = std::make_shared<ScrollView>(Rect{0, 0, 320, 400});
  std::shared_ptr<ScrollRecorder> recorder = std::make_shared<ScrollRecorder>();

  ScrollFixture() {
    // Set before the delegate, so that this call cannot put anything into the recorder.
    scroll->setContentSize({320, 1000});
    scroll->setDelegate(recorder);
    env.window->addSubview(scroll);
  }
};

using Events = std::vector<std::string>;

TEST_F(ScrollFixture, OffsetWithoutAnimationIsReportedOnceAndMovesTheContent) {
  auto child = std::make_shared<ui::View>(Rect{0, 500, 10, 10});
  scroll->addSubview(child);
  scroll->setContentOffset({0, 450});
  EXPECT_EQ(recorder->offsets, (std::vector<Point>{{0, 450}}));
  // The child lies at 500 in the content; with the offset at 450 it appears at 500 − 450 = 50 in
  // the window.
  EXPECT_EQ(child->convertPointTo({0, 0}, nullptr), (Point{0, 50}));
  scroll->setContentOffset({0, 450});  // unchanged: nothing to report
  EXPECT_EQ(recorder->offsets.size(), 1u);
}

TEST_F(ScrollFixture, AnimatedOffsetStepsOnTheClockAndReportsItsEnd) {
  scroll->setContentOffset({0, 300}, true);
  // An animated change does not move the offset inside the call; the first step waits for the
  // clock.
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  env.loop.advance(150ms);
  const double mid = scroll->contentOffset().y;
  // The bounds are 20 % and 80 % of the way to 300, so the test asks for progress without fixing
  // the easing curve.
  EXPECT_GT(mid, 60);
  EXPECT_LT(mid, 240);
  EXPECT_TRUE(recorder->events.empty());
  env.loop.advance(200ms);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 300}));
  EXPECT_EQ(recorder->events, (Events{"didEndScrollingAnimation"}));
  EXPECT_GE(recorder->offsets.size(), 15u);  // one report per tick of about 1/60 s
  EXPECT_FALSE(scroll->isMoving());
}

TEST_F(ScrollFixture, DragPastTheEndReportsEveryOverscrolledOffsetAndBouncesBack) {
  ScrollDragSimulator drag(scroll);
  scroll->setContentOffset({0, 600});  // the end: 1000 − 400
  // Drops the report of the jump to 600, so the list starts with the drag's three points and the
  // loop at the end can begin at index 3 with the way back.
  recorder->offsets.clear();
  drag.begin();
  drag.moveAlong({{0, 620}, {0, 650}, {0, 680}}, 90ms);
  EXPECT_EQ(recorder->offsets, (std::vector<Point>{{0, 620}, {0, 650}, {0, 680}}));
  drag.release({0, 900});
  EXPECT_EQ(recorder->events,
            (Events{"willBeginDragging", "willEndDragging", "didEndDragging(decelerate)", "willBeginDecelerating"}));
  EXPECT_DOUBLE_EQ(recorder->releaseVelocity.y, 0.9);  // points per millisecond
  // The release at 680 with a speed towards the end still proposes 600, the last offset inside the
  // range.
  EXPECT_EQ(recorder->releaseTarget, (Point{0, 600}));
  EXPECT_TRUE(drag.settle());
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 600}));
  EXPECT_EQ(recorder->events.back(), "didEndDecelerating");
  // On the way back every step lies between the pull and the end.
  for (std::size_t i = 3; i < recorder->offsets.size(); ++i) {
    EXPECT_LE(recorder->offsets[i].y, 680);
    EXPECT_GE(recorder->offsets[i].y, 600);
  }
}

TEST_F(ScrollFixture, ReleaseWithoutVelocityInsideTheContentDoesNotDecelerate) {
  // The static drag() runs the whole gesture, begin to release. With no velocity given, the
  // content stays where it was let go and neither decelerating event is sent.
  ScrollDragSimulator::drag(scroll, {{0, 100}, {0, 200}}, 100ms);
  EXPECT_EQ(recorder->events, (Events{"willBeginDragging", "willEndDragging", "didEndDragging"}));
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 200}));
}

TEST_F(ScrollFixture, FlickDeceleratesFreelyToTheProjectedOffsetWithinTheContent) {
  ScrollDragSimulator drag(scroll);
  drag.begin();
  drag.moveTo({0, 100}, 100ms);
  drag.release({0, 400});  // travels 400 / 2.002 ≈ 200 pt more
  EXPECT_NEAR(recorder->releaseTarget.y, 100 + 400 / ui::ScrollMotion::kDecayPerSecond, 1e-9);
  env.loop.advance(100ms);
  EXPECT_TRUE(scroll->isDecelerating());
  EXPECT_TRUE(drag.settle());
  EXPECT_NEAR(scroll->contentOffset().y, 299.8, 0.1);
  // A flick towards the end stops there.
  recorder->events.clear();
  // Unlimited, 5000 pt/s from 500 would travel about 2,500 pt further; the content's end cuts it
  // to 600.
  ScrollDragSimulator::drag(scroll, {{0, 500}}, 50ms, {0, 5000});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 600}));
  EXPECT_EQ(recorder->events.back(), "didEndDecelerating");
}

TEST_F(ScrollFixture, DelegateMayMoveTheRestingOffset) {
  recorder->overrideTarget = Point{0, 250};
  // Left alone, this would rest near 100 + 200 / 2.002 ≈ 200; the recorder changes the target to
  // 250 at release.
  ScrollDragSimulator::drag(scroll, {{0, 100}}, 50ms, {0, 200});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 250}));
}

TEST_F(ScrollFixture, PagingSettlesOnTheNearestPageOrTheNextOneForAFlick) {
  scroll->setFrame({0, 0, 320, 400});
  scroll->setContentSize({320 * 4, 400});
  scroll->setPagingEnabled(true);
  struct Case {
    double releaseAt;
    double velocity;
    double page;
  };
  // Pages start at 0, 320, 640 and 960. At rest the nearer page wins: 100 goes back to 0, while
  // 170 is past the midpoint of 160 and goes to 320. A flick follows its direction, so 100 at +500
  // reaches 320 and 400 at −500 returns to 320. From 1000 a fast flick still ends on 960, the last
  // page, since 1280 − 320 = 960.
  const Case cases[] = {
      {100, 0, 0}, {170, 0, 320}, {100, 500, 320}, {400, -500, 320}, {700, -500, 640}, {1000, 2000, 960},
  };
  for (const auto& c : cases) {
    scroll->setContentOffset({0, 0});
    ScrollDragSimulator::drag(scroll, {{c.releaseAt, 0}}, 50ms, {c.velocity, 0});
    EXPECT_EQ(scroll->contentOffset(), (Point{c.page, 0})) << c.releaseAt << " " << c.velocity;
  }
}

TEST_F(ScrollFixture, WithoutBouncesAFingerPullStopsAtTheEdge) {
  scroll->setBounces(false);
  // The finger moves down from the top of the content, which asks for a negative offset; without
  // bounces it is held at 0.
  ui::TouchSimulator::pan({{100, 300}, {100, 350}, {100, 390}}, 100ms);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  scroll->setBounces(true);
  // With bounces the content follows the finger at half its speed beyond the edge.
  ui::TouchSimulator::pan({{100, 100}, {100, 140}, {100, 180}}, 100ms);
  // min_element returns the end iterator for an empty list, and that must not be dereferenced, so
  // the test stops here in that case.
  ASSERT_FALSE(recorder->offsets.empty());
  const double deepest = std::min_element(recorder->offsets.begin(), recorder->offsets.end(), [](Point a, Point b) {
                           return a.y < b.y;
                         })->y;
  EXPECT_DOUBLE_EQ(deepest, -40);  // 80 pt of finger past the top
  // Gives the bounce time to bring the content back to the top.
  env.loop.advance(1s);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
}

TEST_F(ScrollFixture, FingerDragThroughThePanMovesTheContentAndReachesAddedTargets) {
  int targetCalls = 0;
  auto owner = std::make_shared<int>(0);
  scroll->panGestureRecognizer()->addTarget(owner, [&](int&, ui::GestureRecognizer&) { ++targetCalls; });
  ui::TouchSimulator::pan({{100, 300}, {100, 250}, {100, 200}, {100, 150}}, 150ms);
  // The finger travels 150 pt; the looser bound leaves open how much of that the pan uses up
  // before it begins.
  EXPECT_GT(scroll->contentOffset().y, 100);
  EXPECT_GT(targetCalls, 1);
  EXPECT_EQ(recorder->events.front(), "willBeginDragging");
}

TEST_F(ScrollFixture, ScrollDisabledIgnoresFingersButNotCode) {
  scroll->setScrollEnabled(false);
  ui::TouchSimulator::pan({{100, 300}, {100, 200}, {100, 100}}, 100ms);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  scroll->setContentOffset({0, 50});
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 50}));
}

TEST_F(ScrollFixture, DirectionalLockKeepsADragOnItsFirstAxis) {
  scroll->setContentSize({1000, 1000});
  scroll->setDirectionalLockEnabled(true);
  // The first step is straight up, which settles the axis; the 80 pt to the left that follow must
  // then be ignored. The same path without the lock moves both ways.
  ui::TouchSimulator::pan({{200, 300}, {200, 240}, {160, 200}, {120, 180}}, 150ms);
  EXPECT_EQ(scroll->contentOffset().x, 0);
  EXPECT_GT(scroll->contentOffset().y, 50);
  scroll->setDirectionalLockEnabled(false);
  scroll->setContentOffset({0, 0});
  ui::TouchSimulator::pan({{200, 300}, {200, 240}, {160, 200}, {120, 180}}, 150ms);
  EXPECT_GT(scroll->contentOffset().x, 20);
}

TEST_F(ScrollFixture, PanAlongAnAxisThatCannotScrollFailsSoOtherRecognizersGetTheTouch) {
  auto swipe = std::make_shared<ui::SwipeGestureRecognizer>();
  swipe->setDirection(ui::SwipeDirectionLeft);
  int swipes = 0;
  swipe->addAction(&swipes, [&](ui::GestureRecognizer& r) {
    // An action can be called in other states as well, so counting Ended alone gives one per
    // finished swipe.
    if (r.state() == ui::GestureState::Ended) ++swipes;
  });
  scroll->addGestureRecognizer(swipe);
  // Moves 150 pt left and 5 pt down. The content is exactly as wide as the view, so the scroll
  // view's pan has no use for this direction.
  ui::TouchSimulator::swipe({250, 200}, {100, 205});
  EXPECT_EQ(swipes, 1);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));
  EXPECT_TRUE(recorder->events.empty());
}

TEST_F(ScrollFixture, ContentInsetWidensTheRangeAndAnimatesInABlock) {
  scroll->setContentInset({60, 0, 0, 0});
  EXPECT_EQ(scroll->minimumContentOffset(), (Point{0, -60}));
  ui::animate(0.4, [&] { scroll->setContentInset({0, 0, 0, 0}); });
  env.loop.advance(200ms);
  // Half of the 0.4 s has passed, so about half of the 60 pt is still presented; the tolerance
  // allows for the easing. contentInset() already gives the final value, so code that needs what
  // is on screen must read the presented one.
  EXPECT_NEAR(scroll->presentedContentInset().top, 30, 10);
  EXPECT_EQ(scroll->contentInset().top, 0);
  env.loop.advance(300ms);
  EXPECT_EQ(scroll->presentedContentInset().top, 0);
}

TEST_F(ScrollFixture, ADragStopsAnAnimationInProgress) {
  scroll->setContentOffset({0, 500}, true);
  env.loop.advance(100ms);
  ScrollDragSimulator drag(scroll);
  drag.begin();
  EXPECT_FALSE(scroll->isMoving());
  // Read after begin(), which has already halted the animation partway. Half a second later the
  // offset must be the same, and the animation that was cut short must not report an end.
  const Point held = scroll->contentOffset();
  env.loop.advance(500ms);
  EXPECT_EQ(scroll->contentOffset(), held);
  EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "didEndScrollingAnimation"), 0);
}

class SizeHookScrollView : public ScrollView {
 public:
  using ScrollView::ScrollView;
  std::vector<ui::Size> sizes;
  // Records after the base class has applied the size.
  void setContentSize(ui::Size size) override {
    ScrollView::setContentSize(size);
    sizes.push_back(size);
  }
};

TEST(ScrollView, ContentSizeHookSeesEverySet) {
  auto s = std::make_shared<SizeHookScrollView>(Rect{0, 0, 100, 100});
  s->setContentSize({100, 300});
  // Called through the base type on purpose: the override is reached only while setContentSize
  // stays virtual.
  std::static_pointer_cast<ScrollView>(s)->setContentSize({100, 400});
  EXPECT_EQ(s->sizes, (std::vector<ui::Size>{{100, 300}, {100, 400}}));
}

}  // namespace

namespace {

// A one-page guide: the owner reads the pull at release (decelerate set, the offset as left).
TEST(ScrollView, ReleasePastTheEndReportsThePullWithDeceleration) {
  UiTestEnvironment env;
  for (double pull : {49.0, 50.0}) {
    auto guide = std::make_shared<ScrollView>(Rect{0, 0, 320, 548});
    guide->setContentSize({320, 1});
    guide->setPagingEnabled(true);
    // The content is no larger than the view on either axis, so without this the sideways pull
    // would have no range to move in.
    guide->setAlwaysBounceHorizontal(true);
    struct AtRelease : ScrollRecorder {
      double x = 0;
      void scrollViewDidEndDragging(ScrollView& s, bool d) override {
        // The base recorder must still run, because it sets decelerate, which is checked below.
        ScrollRecorder::scrollViewDidEndDragging(s, d);
        // The offset has to be read inside the callback: by the time drag() returns, the guide has
        // bounced back to 0.
        x = s.contentOffset().x;
      }
    };
    auto owner = std::make_shared<AtRelease>();
    guide->setDelegate(owner);
    env.window->addSubview(guide);
    ScrollDragSimulator::drag(guide, {{pull / 2, 0}, {pull, 0}}, 100ms);
    EXPECT_EQ(owner->x, pull);
    EXPECT_TRUE(owner->decelerate);
    EXPECT_EQ(guide->contentOffset().x, 0);
    EXPECT_EQ(guide->contentOffset().y, 0);  // the vertical axis cannot scroll
    // Clears the window for the next round's guide.
    guide->removeFromSuperview();
  }
}

}  // namespace

namespace {

TEST_F(ScrollFixture, IndicatorShowsWhereTheBoundsAreWhileTheContentMovesOnly) {
  ScrollDragSimulator drag(scroll);
  drag.begin();
  drag.moveTo({0, 300}, 50ms, 2);  // half-way through the range of 600
  const auto bar = scroll->scrollIndicators().vertical();
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->superview(), scroll);
  EXPECT_EQ(scroll->subviews().back(), bar);
  EXPECT_EQ(scroll->scrollIndicators().horizontal(), nullptr);  // nothing to scroll sideways
  // 400 of 1000 points show: the bar is 40 % of the track, half-way down it, at the right edge.
  const double track = 400 - 2 * ui::ScrollIndicators::kInset;
  EXPECT_DOUBLE_EQ(bar->frame().height(), track * 0.4);
  // The bar's frame is in content coordinates, so the offset of 300 is added to keep it in place
  // on screen. The bar fills 0.4 of the track, which leaves 0.6 to travel, and half of that is
  // covered at mid-range.
  EXPECT_DOUBLE_EQ(bar->frame().y(), 300 + ui::ScrollIndicators::kInset + track * 0.6 * 0.5);
  EXPECT_DOUBLE_EQ(bar->frame().maxX(), 320 - ui::ScrollIndicators::kInset);
  EXPECT_EQ(env.window->hitTest(scroll->convertPointTo(bar->center(), nullptr)), scroll);  // takes no touches
  drag.release({0, 300});
  EXPECT_EQ(bar->superview(), scroll);  // still moving
  drag.settle();
  // The bar leaves the view once movement ends. The local handle keeps it alive, so its superview
  // can still be asked for.
  EXPECT_EQ(bar->superview(), nullptr);
  scroll->setShowsVerticalScrollIndicator(false);
  drag.begin();
  drag.moveTo({0, 100}, 50ms, 2);
  EXPECT_EQ(bar->superview(), nullptr);
  drag.release();
}

}  // namespace

namespace {

// A mouse wheel moves the content within its range and is heard as a drag released at rest; a
// turn the view cannot follow is left for an outer scroll view.
TEST_F(ScrollFixture, TheWheelMovesTheContentWithinItsRange) {
  struct Case {
    Point start;
    Point delta;
    bool taken;
    Point end;
  };
  // A turn counts as taken if the content moves at all: from 580 a turn of 40 gets only 20 before
  // the end and is still taken.
  const Case cases[] = {
      {{0, 0}, {0, 40}, true, {0, 40}},      // down a notch
      {{0, 580}, {0, 40}, true, {0, 600}},   // stops at the end (1000 − 400)
      {{0, 600}, {0, 40}, false, {0, 600}},  // already at the end
      {{0, 0}, {0, -40}, false, {0, 0}},     // already at the top
      {{0, 100}, {30, 0}, false, {0, 100}},  // no horizontal content
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from y " << c.start.y << " by (" << c.delta.x << ", " << c.delta.y << ")");
    scroll->setContentOffset(c.start);
    // Setting the start is not part of the case, and events from the row before must not count
    // towards this one.
    recorder->events.clear();
    EXPECT_EQ(scroll->scrollByWheel(c.delta), c.taken);
    EXPECT_EQ(scroll->contentOffset(), c.end);
    EXPECT_EQ(recorder->events,
              c.taken ? (Events{"willBeginDragging", "willEndDragging", "didEndDragging"}) : Events{});
  }
  scroll->setPagingEnabled(true);
  scroll->setContentOffset({0, 0});
  // With paging on the wheel is refused, although the offset is 0 and there are 600 pt below.
  EXPECT_FALSE(scroll->scrollByWheel({0, 40}));
}

}  // namespace
