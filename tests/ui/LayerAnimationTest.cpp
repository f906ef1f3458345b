/*
 * Plays keyframe, basic and grouped animations on a view while the test moves the clock by hand,
 * and compares the presented values with ones worked out from durations, key times and begin
 * times. Presented values fall back to the view's own model values once nothing animates them, so
 * the checks after an animation ends read the model. Start and stop callbacks write to locals,
 * which are read after the loop has run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/TestMainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

namespace ui = platform::ui;
using platform::seconds;
using ui::Point;
using ui::Rect;

namespace {

ui::ImageRef solid(ui::Color c) {
  std::vector<uint8_t> rgba;
  for (double v : {c.r, c.g, c.b, c.a}) rgba.push_back(uint8_t(v * 255));
  return ui::Image::fromRGBA(1, 1, rgba, 1);
}

struct LayerAnimationTest : ::testing::Test {
  platform::TestMainLoop loop;
  std::shared_ptr<ui::View> root = std::make_shared<ui::View>(Rect{0, 0, 320, 480});
  std::shared_ptr<ui::View> view = std::make_shared<ui::View>(Rect{0, 0, 100, 40});
  platform::TimePoint start;
  LayerAnimationTest() {
    root->addSubview(view);
    // The zero of at(), which advances by the difference from the time already passed: at(0.29)
    // after at(0.05) moves the clock by 0.24 s. Times within one test therefore have to rise.
    start = loop.now();
  }
  // Moves the clock to `t` seconds after the start of the test.
  void at(double t) { loop.advance(seconds(t) - (loop.now() - start)); }
};

}  // namespace

// A GIF of three frames with delays 0.1, 0.2, 0.1 s plays as contents key frames at key times
// 0.25, 0.75 and 1.0 of 0.4 s, linear, once.
TEST_F(LayerAnimationTest, ContentsKeyFramesHoldEachFrameUntilTheNextKeyTime) {
  const std::vector<ui::ImageRef> frames{solid(ui::Color::red()), solid(ui::Color::green()), solid(ui::Color::blue())};
  auto still = frames[0];
  view->setContents(still);
  auto gif = std::make_shared<ui::KeyframeAnimation>(ui::keypath::kContents);
  gif->values.assign(frames.begin(), frames.end());
  // Fractions of the duration: 0.1, 0.3 and 0.4 s. The first frame also covers the time before its
  // key time, so red lasts until 0.3 s and green until 0.4 s. Blue's key time is the very end, so
  // no step expects it.
  gif->keyTimes = {0.25, 0.75, 1.0};
  gif->duration = 0.4;
  int started = 0;
  std::vector<bool> stops;
  gif->onStart = [&] { ++started; };
  gif->onStop = [&](bool f) { stops.push_back(f); };
  view->addAnimation(gif, "gifAnimation");
  loop.runUntilIdle();
  EXPECT_EQ(started, 1);
  struct Step {
    double t;
    ui::ImageRef shown;
  };
  const Step steps[] = {{0.05, frames[0]}, {0.29, frames[0]}, {0.31, frames[1]}, {0.39, frames[1]}, {0.41, still}};
  for (const auto& s : steps) {
    at(s.t);
    EXPECT_EQ(view->presentedContents(), s.shown) << s.t;
  }
  // A natural end reports true, once, and takes the animation off its key.
  EXPECT_EQ(stops, std::vector<bool>{true});
  EXPECT_EQ(view->animationForKey("gifAnimation"), nullptr);
}

// The gift prompt bar's flight: a 3.0 s group of a move and a fade-in over 0–0.75 s that hold
// their ends, and a fade-out from 2.5 s that lasts 0.5 s.
TEST_F(LayerAnimationTest, GroupChildrenRunAtTheirBeginTimesAndHoldTheirEnds) {
  // The model stays transparent, so an alpha above 0 in the checks below comes from the group.
  view->setAlpha(0);
  auto move = std::make_shared<ui::BasicAnimation>(ui::keypath::kPosition);
  move->fromValue = Point{-160, 300};
  move->toValue = Point{160, 300};
  move->duration = 0.75;
  move->fillMode = ui::FillMode::Forwards;
  auto fadeIn = std::make_shared<ui::BasicAnimation>(ui::keypath::kOpacity);
  fadeIn->fromValue = 0.0;
  fadeIn->toValue = 1.0;
  fadeIn->duration = 0.75;
  fadeIn->fillMode = ui::FillMode::Forwards;
  auto fadeOut = std::make_shared<ui::BasicAnimation>(ui::keypath::kOpacity);
  fadeOut->fromValue = 1.0;
  fadeOut->toValue = 0.0;
  // Counted from the start of the group, so the fade-out ends with it at 3.0 s. At 2.99 s, 0.01 of
  // its 0.5 s is left: alpha 0.02.
  fadeOut->beginTime = 2.5;
  fadeOut->duration = 0.5;
  fadeOut->fillMode = ui::FillMode::Forwards;
  auto group = std::make_shared<ui::AnimationGroup>();
  // Both fades drive opacity, and the fade-in still holds 1 when the fade-out begins. The 0.5
  // expected at 2.75 s needs the fade-out to win over that held value.
  group->animations = {move, fadeIn, fadeOut};
  group->duration = 3.0;
  bool finished = false;
  // The fixture's own pointer keeps the view alive after it leaves its parent, so the checks that
  // follow can still read it.
  group->onStop = [&](bool f) {
    finished = f;
    view->removeFromSuperview();
  };
  view->addAnimation(group, "superAnimation");

  at(0.375);
  EXPECT_TRUE(ui::nearlyEqual(view->presentedCenter(), Point{0, 300}, 1e-6));
  EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-6);
  at(2.0);
  EXPECT_EQ(view->presentedCenter(), (Point{160, 300}));
  EXPECT_NEAR(view->presentedAlpha(), 1, 1e-9);
  at(2.75);
  EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-6);
  at(2.99);
  EXPECT_NEAR(view->presentedAlpha(), 0.02, 1e-6);
  at(3.01);
  EXPECT_TRUE(finished);
  EXPECT_EQ(view->superview(), nullptr);
  EXPECT_EQ(view->presentedAlpha(), 0);  // the model again
}

// The flower's flight: along a quadratic path, scaled 0.2 → 1.0 (no duration of its own: the
// default 0.25 s), in a 2.0 s group.
TEST_F(LayerAnimationTest, PositionAlongAPathAndTheDefaultChildDuration) {
  ui::Path path;
  path.moveTo({300, 250});
  path.quadTo({160 - 150, 125 + 50}, {160, 125});
  auto fly = std::make_shared<ui::KeyframeAnimation>(ui::keypath::kPosition);
  fly->path = path;
  fly->duration = 2.0;
  auto scale = std::make_shared<ui::BasicAnimation>(ui::keypath::kTransformScale);
  scale->fromValue = 0.2;
  scale->toValue = 1.0;
  auto group = std::make_shared<ui::AnimationGroup>();
  group->animations = {fly, scale};
  group->duration = 2.0;
  view->addAnimation(group, "flight");
  EXPECT_EQ(view->presentedCenter(), (Point{300, 250}));
  EXPECT_NEAR(view->presentedTransform().xScale(), 0.2, 1e-9);
  at(0.125);
  // Half of the default 0.25 s: 0.2 + 0.8 * 0.5 = 0.6.
  EXPECT_NEAR(view->presentedTransform().xScale(), 0.6, 1e-6);
  at(0.5);
  EXPECT_NEAR(view->presentedTransform().xScale(), 1.0, 1e-9);  // the model: the scale child ended
  at(1.0);
  // Half of the length along the curve: on the curve, between its ends.
  const Point mid = view->presentedCenter();
  EXPECT_LT(mid.x, 300);
  EXPECT_GT(mid.y, 125);
  // Read just before 2.0 s, because no fill mode holds the end: afterwards the centre is the
  // model's (50, 20) again.
  at(1.999);
  EXPECT_TRUE(ui::nearlyEqual(view->presentedCenter(), Point{160, 125}, 0.5));
}

TEST_F(LayerAnimationTest, RemovingByKeyOrAllStopsWithFinishedFalse) {
  std::vector<std::string> stops;
  auto make = [&](const std::string& name) {
    auto a = std::make_shared<ui::BasicAnimation>(ui::keypath::kOpacity);
    a->fromValue = 0.0;
    a->duration = 10;
    // The name is captured by copy, as the parameter is gone when the callback runs.
    a->onStop = [&stops, name](bool f) { stops.push_back(name + (f ? ":done" : ":cut")); };
    return a;
  };
  view->addAnimation(make("a"), "a");
  view->addAnimation(make("b"), "b");
  view->addAnimation(make("c"), "c");
  EXPECT_EQ(view->animationKeys(), (std::vector<std::string>{"a", "b", "c"}));
  view->removeAnimation("b");
  view->addAnimation(make("a2"), "a");  // the same key replaces
  // A replaced key moves to the end: a, b, c without b is a, c, and adding a again gives c, a.
  EXPECT_EQ(view->animationKeys(), (std::vector<std::string>{"c", "a"}));
  loop.runUntilIdle();
  EXPECT_EQ(stops, (std::vector<std::string>{"b:cut", "a:cut"}));
  view->removeAllAnimations();
  loop.runUntilIdle();
  // The two new stops are those of c and a2.
  EXPECT_EQ(stops.size(), 4u);
  EXPECT_FALSE(view->hasAnimations());
  at(20);
  EXPECT_EQ(stops.size(), 4u);  // no late natural end
}

TEST_F(LayerAnimationTest, RepeatsAutoreversesAndFillsBackwards) {
  auto pulse = std::make_shared<ui::BasicAnimation>(ui::keypath::kOpacity);
  pulse->fromValue = 0.0;
  pulse->toValue = 1.0;
  pulse->duration = 1;
  pulse->repeatCount = 2;
  pulse->autoreverses = true;
  // The wait lasts 1 s and each cycle 2 s, forth and back, so two cycles end at 5 s. At 2.25 s the
  // way back is a quarter done: 0.75. At 3.5 s the second cycle is halfway forth: 0.5.
  pulse->beginTime = 1;
  // The model alpha is 1, so the 0 read at 0.5 s can only come from this fill.
  pulse->fillMode = ui::FillMode::Backwards;
  bool done = false;
  pulse->onStop = [&](bool f) { done = f; };
  view->addAnimation(pulse, "");
  at(0.5);
  EXPECT_EQ(view->presentedAlpha(), 0);  // the start value during the wait
  at(1.25);
  EXPECT_NEAR(view->presentedAlpha(), 0.25, 1e-6);
  at(2.25);
  EXPECT_NEAR(view->presentedAlpha(), 0.75, 1e-6);  // on the way back
  at(3.5);
  EXPECT_NEAR(view->presentedAlpha(), 0.5, 1e-6);  // second cycle
  EXPECT_FALSE(done);
  at(5.01);
  EXPECT_TRUE(done);
  EXPECT_EQ(view->presentedAlpha(), 1);
}

TEST_F(LayerAnimationTest, NamedBlocksReportTheirStopAndAreLogged) {
  // The log is shared with other tests; clearing it makes the count and the indices below hold.
  ui::AnimationLog::shared().clear();
  std::vector<std::string> didStop;
  for (const char* name : {"showViewAnimation", "hideViewAnimation"}) {
    ui::AnimationParams p;
    p.name = name;
    p.duration = std::string(name) == "showViewAnimation" ? 0.5 : 0.3;
    // Copying the bare pointer is enough, since the names are string literals and outlive the
    // callback.
    p.completion = [&didStop, name](bool f) { didStop.push_back(std::string(name) + (f ? " finished" : " cut")); };
    ui::animate(p, [&] { view->setAlpha(std::string(name) == "showViewAnimation" ? 1 : 0); });
  }
  at(1);
  // The hide replaced the show's alpha animation at once; it ends after 0.3 s.
  EXPECT_EQ(didStop, (std::vector<std::string>{"showViewAnimation cut", "hideViewAnimation finished"}));
  // It has no values to play; only its log entry matters, the third after the two blocks.
  auto shake = std::make_shared<ui::KeyframeAnimation>(ui::keypath::kTransform);
  shake->duration = 0.5;
  view->addAnimation(shake, "shake");
  const auto& log = ui::AnimationLog::shared().entries();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].name, "hideViewAnimation");
  EXPECT_EQ(log[1].duration, 0.3);
  EXPECT_EQ(log[2].name, "shake");
  EXPECT_FALSE(log[2].isBlock);
  EXPECT_EQ(log[2].keyPaths, std::vector<std::string>{"transform"});
}
