/*
 * Tests view animation against a loop whose clock the tests move by hand, so values part way
 * through can be compared with exact figures. A change inside an animate block reaches the view's
 * model at once, while the presented values travel from old to new as the loop advances.
 * Completions report whether the animation ran to its end, and the tests check both that flag and
 * the turn on which it arrives. Explicit keyframe animations and a subclass with its own
 * animatable value are covered as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/TestMainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/SpringIn.h"
#include "platform/ui/View.h"

namespace ui = platform::ui;
using platform::seconds;
using ui::Rect;
using ui::View;

namespace {

// The view hangs under a root because several tests remove it, or an ancestor, while an animation
// runs.
struct AnimationTest : ::testing::Test {
  platform::TestMainLoop loop;
  std::shared_ptr<View> root = std::make_shared<View>(Rect{0, 0, 320, 568});
  // The starting centre is (50, 50), which the midway figures in the tests are worked out from.
  std::shared_ptr<View> view = std::make_shared<View>(Rect{0, 0, 100, 100});
  std::vector<bool> completions;

  AnimationTest() {
    root->addSubview(view);
    // The log is shared by the whole process; clearing it lets a test count just its own entries.
    ui::AnimationLog::shared().clear();
  }
  // The returned function holds `this`, so it must not run after the fixture has gone.
  std::function<void(bool)> recordCompletion() {
    return [this](bool finished) { completions.push_back(finished); };
  }
};

}  // namespace

TEST_F(AnimationTest, LinearBlockIsHalfWayAtHalfTimeAndCompletesAtTheEnd) {
  ui::AnimationParams p;
  p.duration = 0.3;
  p.curve = ui::AnimationCurve::Linear;
  p.completion = recordCompletion();
  ui::animate(p, [&] {
    view->setCenter({250, 50});
    view->setAlpha(0);
  });
  // The model changes at commit; the screen still shows the start.
  EXPECT_EQ(view->center(), (ui::Point{250, 50}));
  EXPECT_EQ(view->alpha(), 0);
  EXPECT_EQ(view->presentedCenter(), (ui::Point{50, 50}));
  EXPECT_EQ(view->presentedAlpha(), 1);

  loop.advance(seconds(0.15));
  // Half of the way from x = 50 to x = 250 is 150; alpha is likewise half way from 1 to 0.
  EXPECT_TRUE(ui::nearlyEqual(view->presentedCenter(), ui::Point{150, 50}, 1e-6));
  EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-6);
  EXPECT_TRUE(completions.empty());

  // Stops as soon as the completion has run; the one second is an upper limit.
  loop.advanceUntil([&] { return !completions.empty(); }, seconds(1));
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_EQ(view->presentedCenter(), (ui::Point{250, 50}));
  EXPECT_FALSE(view->hasAnimations());
}

TEST_F(AnimationTest, CompletionRunsExactlyAtCommitPlusDelayPlusDuration) {
  const auto start = loop.now();
  // Stays empty until the completion runs, so a callback that never came fails the ASSERT below
  // instead of comparing a made-up time.
  std::optional<platform::TimePoint> doneAt;
  ui::AnimationParams p;
  p.duration = 0.3;
  p.delay = 0.2;
  p.completion = [&](bool) { doneAt = loop.now(); };
  ui::animate(p, [&] { view->setAlpha(0.2); });
  // During the delay the old value stays on screen.
  loop.advance(seconds(0.1));
  EXPECT_EQ(view->presentedAlpha(), 1);
  loop.advance(seconds(1));
  ASSERT_TRUE(doneAt);
  // 0.2 s of delay plus 0.3 s of duration. The loop was advanced by 1.1 s in all, so the
  // completion must have seen the clock at its own due time, not at the end of the advance.
  EXPECT_EQ(*doneAt - start, seconds(0.5));
}

TEST_F(AnimationTest, CurvesShapeTheProgress) {
  struct Case {
    ui::AnimationCurve curve;
    double lo, hi;  // bounds of the presented alpha at a quarter of the time (from 0 to 1)
  };
  // Linear must be at 0.25 almost exactly. The eased curves get loose bounds that still tell them
  // apart from linear: ease-in and ease-in-out lag behind it, ease-out runs ahead.
  const Case cases[] = {{ui::AnimationCurve::Linear, 0.2499, 0.2501},
                        {ui::AnimationCurve::EaseIn, 0.0, 0.2},
                        {ui::AnimationCurve::EaseOut, 0.3, 0.6},
                        {ui::AnimationCurve::EaseInOut, 0.05, 0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ui::curveName(c.curve));
    // Set outside a block, so it jumps back to 0 and each case starts from the same value.
    view->setAlpha(0);
    ui::AnimationParams p;
    p.duration = 1;
    p.curve = c.curve;
    ui::animate(p, [&] { view->setAlpha(1); });
    loop.advance(seconds(0.25));
    EXPECT_GT(view->presentedAlpha(), c.lo);
    EXPECT_LT(view->presentedAlpha(), c.hi);
    // Runs the case out, so that its animation cannot reach into the next one.
    loop.advance(seconds(1));
  }
  EXPECT_NEAR(ui::TimingFunction::easeInEaseOut()(0.5), 0.5, 1e-6);
}

TEST_F(AnimationTest, FrameAnimatesCentreAndBoundsAndTransformTurnsTheShortWay) {
  ui::AnimationParams p;
  p.duration = 1;
  p.curve = ui::AnimationCurve::Linear;
  // The new frame has its centre at (200, 125) and is 200 by 50. Half way from (50, 50) and 100 by
  // 100, that gives centre (125, 87.5) and size 150 by 75.
  ui::animate(p, [&] { view->setFrame({100, 100, 200, 50}); });
  loop.advance(seconds(0.5));
  const auto b = view->presentedBounds();
  EXPECT_NEAR(b.width(), 150, 1e-9);
  EXPECT_NEAR(b.height(), 75, 1e-9);
  EXPECT_TRUE(ui::nearlyEqual(view->presentedCenter(), ui::Point{125, 87.5}));
  // Ends the frame animation before the turn begins.
  loop.advance(seconds(0.5));

  view->setTransform(ui::AffineTransform::rotation(std::numbers::pi));
  ui::animate(p, [&] {
    view->setTransform(view->transform().rotated(std::numbers::pi / 2));  // a quarter turn further
  });
  loop.advance(seconds(0.5));
  // Half of a quarter turn: 180° + 45°, no shrinking on the way.
  const auto t = view->presentedTransform();
  // Blending the matrix entries directly would shrink the view to about 0.71 half way through a
  // quarter turn; a scale of 1 shows that the angle itself is interpolated.
  EXPECT_NEAR(t.xScale(), 1, 1e-9);
  // remainder folds the difference into half a turn either way, so -135° and 225° count as the
  // same angle.
  EXPECT_NEAR(std::remainder(t.rotationAngle() - 1.25 * std::numbers::pi, 2 * std::numbers::pi), 0, 1e-9);
}

TEST_F(AnimationTest, BackgroundColourFadesBetweenColours) {
  view->setBackgroundColor(ui::Color::black());
  ui::animate(2, [&] { view->setBackgroundColor(ui::Color::white()); });
  loop.advance(seconds(1));
  auto c = view->presentedBackgroundColor();
  ASSERT_TRUE(c);
  EXPECT_NEAR(c->r, 0.5, 1e-6);  // ease-in-out is symmetric about the middle
  EXPECT_NEAR(c->a, 1, 1e-9);
}

TEST_F(AnimationTest, RemovingTheViewCompletesWithFinishedFalseOnALaterTurn) {
  ui::animate(
      0.3, [&] { view->setAlpha(0); }, recordCompletion());
  loop.advance(seconds(0.1));
  // The removal must cut the animation short 0.1 s into its 0.3 s.
  view->removeFromSuperview();
  EXPECT_TRUE(completions.empty());  // never inside the caller's removal
  loop.runUntilIdle();
  EXPECT_EQ(completions, std::vector<bool>{false});
  loop.advance(seconds(1));
  EXPECT_EQ(completions, std::vector<bool>{false});  // and only once
}

TEST_F(AnimationTest, RemovingAnAncestorStopsTheSubtree) {
  auto child = std::make_shared<View>(Rect{0, 0, 10, 10});
  view->addSubview(child);
  ui::animate(
      0.3,
      [&] {
        child->setCenter({100, 100});
      },
      recordCompletion());
  // The animation belongs to the child but its parent is what leaves the tree, so the stop has to
  // reach down through the subtree.
  view->removeFromSuperview();
  loop.advance(seconds(1));
  EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(AnimationTest, ADestroyedViewStillCompletesWithFinishedFalse) {
  ui::animate(
      0.3, [&] { view->setAlpha(0); }, recordCompletion());
  view->removeFromSuperview();
  // The root let go of the view on removal, so this drops the last reference while the completion
  // is still due. The recorder touches just the fixture and can run without the view.
  view.reset();
  loop.advance(seconds(1));
  EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(AnimationTest, ACompletionMayRemoveItsOwnViewAndStartTheNextStep) {
  // A chain of three 1 s steps; the last removes the view.
  std::vector<double> stepsAt;
  const auto start = loop.now();
  // The nested callbacks hold this and the other locals by reference; that works because the
  // advance below runs the whole chain before the test body returns.
  auto elapsed = [&] { return std::chrono::duration<double>(loop.now() - start).count(); };
  ui::animate(
      1, [&] { view->setAlpha(0.5); },
      [&](bool) {
        stepsAt.push_back(elapsed());
        ui::animate(
            1,
            [&] {
              view->setCenter({10, 10});
            },
            [&](bool) {
              stepsAt.push_back(elapsed());
              ui::animate(
                  1, [&] { view->setAlpha(0); },
                  [&](bool f) {
                    stepsAt.push_back(elapsed());
                    view->removeFromSuperview();
                    // Recorded after the view has removed itself. The flag must still be true,
                    // because the step had already reached its end.
                    completions.push_back(f);
                  });
            });
      });
  loop.advance(seconds(5));
  ASSERT_EQ(stepsAt.size(), 3u);
  // Each step starts at the moment the previous one ends, so the times add up to 1, 2 and 3 s
  // without drift, all within one advance.
  EXPECT_NEAR(stepsAt[0], 1, 1e-9);
  EXPECT_NEAR(stepsAt[1], 2, 1e-9);
  EXPECT_NEAR(stepsAt[2], 3, 1e-9);
  EXPECT_EQ(completions, std::vector<bool>{true});
  EXPECT_TRUE(root->subviews().empty());
}

TEST_F(AnimationTest, ALaterBlockOnTheSameValueReplacesTheFirstFromWhereItIs) {
  std::vector<bool> first, second;
  ui::AnimationParams p;
  p.duration = 1;
  p.curve = ui::AnimationCurve::Linear;
  p.completion = [&](bool f) { first.push_back(f); };
  ui::animate(p, [&] { view->setAlpha(0); });
  loop.advance(seconds(0.5));
  // The parameters are reused with a new callback; the first block must have kept its own for
  // `first` to get its answer.
  p.completion = [&](bool f) { second.push_back(f); };
  ui::animate(p, [&] { view->setAlpha(1); });
  EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-9);  // no jump
  loop.advance(seconds(0.5));
  // The second block starts from the presented 0.5, not from the first block's target of 0, so
  // half of its time brings 0.75.
  EXPECT_NEAR(view->presentedAlpha(), 0.75, 1e-9);
  // Being replaced counts as not finished, so the first block reports false while the second runs
  // on to true.
  EXPECT_EQ(first, std::vector<bool>{false});
  loop.advance(seconds(0.5));
  EXPECT_EQ(second, std::vector<bool>{true});
}

TEST_F(AnimationTest, BlocksThatAnimateNothingCompleteOnTheNextTurn) {
  ui::animate(
      0.3, [] {}, recordCompletion());
  // A zero duration applies the value at once, yet its completion waits for the next turn just
  // like that of the empty block.
  ui::animate(
      0, [&] { view->setAlpha(0.3); }, recordCompletion());
  EXPECT_EQ(view->presentedAlpha(), 0.3);
  EXPECT_TRUE(completions.empty());
  loop.runUntilIdle();
  // Having nothing to animate counts as finished, so both report true.
  EXPECT_EQ(completions, (std::vector<bool>{true, true}));
}

TEST_F(AnimationTest, ValuesSetWithoutAnimationInsideABlockJump) {
  ui::animate(1, [&] {
    view->setAlpha(0);
    // Takes the centre out of the enclosing block: it is shown at its new place immediately, while
    // alpha still shows its starting value.
    ui::performWithoutAnimation([&] { view->setCenter({5, 5}); });
  });
  EXPECT_EQ(view->presentedCenter(), (ui::Point{5, 5}));
  EXPECT_EQ(view->presentedAlpha(), 1);
}

TEST_F(AnimationTest, TheLogRecordsNameDurationCurveAndValues) {
  ui::AnimationParams p;
  p.name = "showViewAnimation";
  p.duration = 0.5;
  p.curve = ui::AnimationCurve::EaseOut;
  ui::animate(p, [&] {
    // Alpha is 1 already, yet the log is expected to list "opacity": setting the same value in a
    // block still counts.
    view->setAlpha(1);
    view->setFrame({0, 0, 10, 10});
  });
  const auto& log = ui::AnimationLog::shared().entries();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "showViewAnimation");
  EXPECT_TRUE(log[0].isBlock);
  EXPECT_EQ(log[0].duration, 0.5);
  EXPECT_EQ(log[0].curve, "easeOut");
  // One setFrame call gives two key paths, because a frame is animated as position and bounds.
  EXPECT_EQ(log[0].keyPaths, (std::vector<std::string>{"opacity", "position", "bounds"}));
  EXPECT_EQ(log[0].viewClasses[0], "UIView");
}

// A view left half scaled springs in from 0.1 through 1.2 and 0.9 to its plain size, under the
// key it was given, and ends at its plain transform.
TEST_F(AnimationTest, SpringInStartsSmallOvershootsAndEndsAtThePlainTransform) {
  view->setTransform(ui::AffineTransform::scale(0.5, 0.5));
  ui::springIn(*view, 0.6, "entrance");
  EXPECT_EQ(view->animationKeys(), std::vector<std::string>{"entrance"});
  // The model is the plain transform from the start, so the earlier half scale is gone and the
  // small size is purely presented.
  EXPECT_EQ(view->transform(), ui::AffineTransform::identity());
  EXPECT_NEAR(view->presentedTransform().xScale(), 0.1, 1e-9);
  // Three equal stretches of 0.2 s lie between the four values, so each advance lands on the next
  // one.
  loop.advance(seconds(0.2));
  EXPECT_NEAR(view->presentedTransform().xScale(), 1.2, 1e-6);
  loop.advance(seconds(0.2));
  EXPECT_NEAR(view->presentedTransform().yScale(), 0.9, 1e-6);
  // A little over 0.2 s, to be past the end at 0.6 s and not exactly on it.
  loop.advance(seconds(0.21));
  EXPECT_TRUE(view->animationKeys().empty());
  EXPECT_EQ(view->presentedTransform(), ui::AffineTransform::identity());
}

// The alert's entrance: scale 0.1 → 1.2 → 0.9 → 1.0 over 0.5 s at even key times.
TEST_F(AnimationTest, KeyframeTransformPassesItsValuesAtTheKeyTimes) {
  auto shake = std::make_shared<ui::KeyframeAnimation>(ui::keypath::kTransform);
  for (double s : {0.1, 1.2, 0.9, 1.0}) shake->values.push_back(ui::AffineTransform::scale(s, s));
  shake->duration = 0.5;
  bool stopped = false;
  shake->onStop = [&](bool f) { stopped = f; };
  view->addAnimation(shake, "shake");
  EXPECT_EQ(view->animationKeys(), std::vector<std::string>{"shake"});
  const double expected[] = {0.1, 1.2, 0.9, 1.0};
  // Four values have three gaps, so a key time comes every 0.5 / 3, about 0.167 s.
  const double step = 0.5 / 3;
  EXPECT_NEAR(view->presentedTransform().xScale(), 0.1, 1e-9);
  for (int i = 1; i < 4; ++i) {
    loop.advance(seconds(step / 2));
    // Half way between two key times the scale is the plain average: 0.65, then 1.05, then 0.95.
    EXPECT_NEAR(view->presentedTransform().xScale(), (expected[i - 1] + expected[i]) / 2, 1e-6) << i;
    // The last key time is also the animation's end, so the loop stops half a step short of it and
    // the advance after the loop goes past it.
    if (i < 3) {
      loop.advance(seconds(step / 2));
      EXPECT_NEAR(view->presentedTransform().yScale(), expected[i], 1e-6) << i;
    }
  }
  loop.advance(seconds(step / 2 + 0.001));
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(view->animationKeys().empty());
  EXPECT_EQ(view->presentedTransform(), ui::AffineTransform::identity());  // back to the model
}

namespace {

// A scrolling view's own animatable value, the way the scroll view adds it.
struct InsetView : View {
  using View::View;
  ui::EdgeInsets inset;
  void setContentInset(ui::EdgeInsets i) {
    // Recorded before the field is written, so modelValue still returns the old inset at this
    // point.
    recordAnimatableChange(ui::keypath::kContentInset, i);
    inset = i;
  }
  void setContentOffset(ui::Point p) {
    // The content offset is the origin of the bounds, so it needs no key of its own and animates
    // along with them.
    auto b = bounds();
    b.origin = p;
    setBounds(b);
  }
  // Answers for the subclass's own key and leaves the others to View; without it the base class
  // would be asked for a value it does not hold.
  std::optional<ui::AnimatableValue> modelValue(std::string_view key) const override {
    if (key == ui::keypath::kContentInset) return inset;
    return View::modelValue(key);
  }
};

}  // namespace

TEST_F(AnimationTest, ContentOffsetAndASubclassValueAnimateInBlocks) {
  auto scroll = std::make_shared<InsetView>(Rect{0, 0, 320, 400});
  root->addSubview(scroll);
  ui::AnimationParams p;
  p.duration = 0.4;
  p.curve = ui::AnimationCurve::Linear;
  p.completion = recordCompletion();
  ui::animate(p, [&] {
    scroll->setContentOffset({0, 200});
    scroll->setContentInset({60, 0, 0, 0});
  });
  // A quarter of the 0.4 s has passed, so the offset is 50 of 200 and the top inset 15 of 60.
  loop.advance(seconds(0.1));
  EXPECT_NEAR(scroll->presentedBounds().y(), 50, 1e-6);
  auto inset = scroll->presentedValue(ui::keypath::kContentInset);
  ASSERT_TRUE(inset);
  EXPECT_NEAR(std::get<ui::EdgeInsets>(*inset).top, 15, 1e-6);
  loop.advance(seconds(0.3));
  EXPECT_EQ(completions, std::vector<bool>{true});
  // After the end the presented value is the model's full 60.
  EXPECT_EQ(std::get<ui::EdgeInsets>(*scroll->presentedValue(ui::keypath::kContentInset)).top, 60);
}
