/*
 * Checks the two busy views, which fix their own size and run their own animations, and that
 * layout files can name them and the remote picture by kind. Animation tests step the loop to
 * chosen moments and read either the value on screen, through the presented getters, or the value
 * the animation is heading for, through the plain ones. Kinds are registered before a layout text
 * that uses them is loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "screens/AsyncImageView.h"
#include "screens/QVLoadingView.h"
#include "screens/ScreenViewKinds.h"
#include "screens/ScreensTestEnvironment.h"
#include "screens/WaitingAnimationView.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

TEST(WaitingViews, TakeTheirOwnSizeAtTheGivenOrigin) {
  ScreensTestEnvironment env;
  const ui::Rect given{10, 20, 200, 200};
  // Only the origin of the given rectangle is used; the 200 by 200 gives way to the view's own
  // size.
  EXPECT_EQ(WaitingAnimationView::withFrame(given)->frame(), (ui::Rect{10, 20, 81, 55}));
  EXPECT_EQ(QVLoadingView::withFrame(given)->frame(), (ui::Rect{10, 20, 35, 35}));

  // Layout files keep their origin the same way.
  registerScreenViewKinds();
  // The loader is handed an owner with a view of its own; the layout's top-level object is read
  // from the result instead.
  ui::LayoutOwner owner;
  owner.view = std::make_shared<ui::View>();
  const auto loaded = ui::LayoutLoader::loadFromText(
      "Busy", R"({ "objects": [ { "kind": "UIView", "frame": [0, 0, 320, 568], "subviews": [
        { "kind": "WaitingAnimationView", "frame": [10, 20, 200, 200] },
        { "kind": "QVLoadingView", "frame": [30, 40, 1, 1] } ] } ] })",
      owner, ui::LayoutBindings());
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  const auto& subviews = loaded.topLevelObjects.at(0)->subviews();
  ASSERT_EQ(subviews.size(), 2u);
  EXPECT_EQ(subviews[0]->className(), "WaitingAnimationView");
  EXPECT_EQ(subviews[0]->frame(), (ui::Rect{10, 20, 81, 55}));
  // A frame that is too small, here 1 by 1, is replaced just like one that is too large.
  EXPECT_EQ(subviews[1]->frame(), (ui::Rect{30, 40, 35, 35}));
}

TEST(WaitingViews, TheWaitingAnimationsBackgroundIsCentredOnItsCentre) {
  ScreensTestEnvironment env;
  // Includes the window's corner and a fractional centre, so neither clamping nor rounding would
  // go unnoticed.
  for (const ui::Point center : {ui::Point{160, 284}, ui::Point{0, 0}, ui::Point{33.5, 700}}) {
    const auto view = WaitingAnimationView::withCenter(center);
    env.window->addSubview(view);
    const auto background = view->backgroundImageView();
    ASSERT_TRUE(background->image());  // the placeholder art is in the bundle
    // The background is taller than the 55 points of its view, so it is measured in window
    // coordinates, where the requested centre was given.
    const ui::Rect inWindow = background->convertRectTo(background->bounds(), nullptr);
    EXPECT_EQ(inWindow.size, (ui::Size{81, 81}));
    EXPECT_EQ(inWindow.center(), center);
    EXPECT_EQ(view->animationImgView()->frame(), (ui::Rect{0, 8, 81, 55}));
  }
}

TEST(WaitingViews, TheWaitingAnimationCyclesSixFramesASecondAndLeavesWhenStopped) {
  ScreensTestEnvironment env;
  const auto view = WaitingAnimationView::withCenter({160, 284});
  env.window->addSubview(view);
  const auto frames = view->animationImgView();
  ASSERT_EQ(frames->animationImages().size(), 6u);

  view->stopAnimating();  // never started: stays
  EXPECT_EQ(view->superview(), env.window);

  // Started twice on purpose: a single stop further down must still end the animation.
  view->startAnimating();
  view->startAnimating();
  EXPECT_TRUE(view->isAnimating());
  // Two frame times of 1/6 s have passed, so the third picture, index 2, shows. The extra 0.01 s
  // keeps the reading off the exact moment of change; four more frame times make 1.01 s and bring
  // back index 0.
  env.loop.advance(seconds(1.0 / 6 * 2 + 0.01));
  EXPECT_EQ(frames->displayedImage(), frames->animationImages()[2]);
  env.loop.advance(seconds(1.0 / 6 * 4));  // round again
  EXPECT_EQ(frames->displayedImage(), frames->animationImages()[0]);

  view->stopAnimating();
  EXPECT_FALSE(view->isAnimating());
  EXPECT_FALSE(view->superview());
}

TEST(WaitingViews, ALoadingViewStoppedMidTurnFinishesItFadesAndLeaves) {
  ScreensTestEnvironment env;
  const auto view = QVLoadingView::withCenter({100, 100});
  env.window->addSubview(view);
  view->setRemoveWhenStop(true);
  view->startAnimating();
  const auto picture = view->animationImgView();
  // A quarter turn takes 0.96 / 4 = 0.24 s, so the stop comes in the middle of the first one. The
  // turn is completed before the fade starts.
  env.loop.advance(seconds(0.1));
  view->stopAnimating();
  env.loop.advance(seconds(0.14 + 0.14));  // 0.38 s: the turn has ended, the fade runs
  EXPECT_EQ(view->superview(), env.window);
  // These getters give the target values of the running fade, so they already read 0.3 and 0.1
  // while the picture is still on its way there.
  EXPECT_NEAR(picture->transform().rotationAngle(), std::numbers::pi / 2, 1e-9);
  EXPECT_NEAR(picture->alpha(), 0.3, 1e-9);
  EXPECT_NEAR(picture->transform().xScale(), 0.1, 1e-9);
  env.loop.advance(seconds(0.011));  // 0.391 s
  EXPECT_FALSE(view->superview());
}

TEST(WaitingViews, FourQuarterTurnsMakeOneTurnIn096Seconds) {
  ScreensTestEnvironment env;
  const auto view = QVLoadingView::withCenter({100, 100});
  env.window->addSubview(view);
  view->startAnimating();
  const auto picture = view->animationImgView();
  // 0.12 of 0.24 s is half of a quarter turn, so pi / 4 at an even speed.
  env.loop.advance(seconds(0.12));  // half a quarter turn, linear
  EXPECT_NEAR(picture->presentedTransform().rotationAngle(), std::numbers::pi / 4, 1e-6);
  env.loop.advance(seconds(0.96 - 0.12 + 0.001));
  const auto t = picture->presentedTransform();
  // The remainder maps an angle near 0 or near 2 pi to about 0. At 0.961 s the fifth turn is 0.001
  // s old and adds about 0.0065 radians, which the tolerance of 0.01 allows.
  EXPECT_NEAR(std::remainder(t.rotationAngle(), 2 * std::numbers::pi), 0, 0.01);
  // The log is shared, so the count and the index 0 below hold only if it is empty when the test
  // begins.
  EXPECT_EQ(ui::AnimationLog::shared().entries().size(), 5u);  // the fifth turn has begun
  EXPECT_EQ(ui::AnimationLog::shared().entries()[0].name, "LoadingTransform");

  // Without removeWhenStop it rests at its last angle and stays.
  view->stopAnimating();
  env.loop.advance(seconds(1));
  EXPECT_EQ(view->superview(), env.window);
  EXPECT_EQ(picture->alpha(), 1);
  // The fifth quarter turn still runs to its end: 5 * pi / 2 less one whole turn leaves pi / 2.
  EXPECT_NEAR(std::remainder(picture->transform().rotationAngle(), 2 * std::numbers::pi), std::numbers::pi / 2, 1e-9);
}

}  // namespace

// The remote picture is a kind of the base screens' own: a layout names it with no other screen
// having registered it first.
TEST(ScreenViewKinds, LayoutFilesNameTheRemotePicture) {
  ScreensTestEnvironment env;
  registerScreenViewKinds();
  ui::LayoutOwner owner;
  owner.view = std::make_shared<ui::View>();
  const auto loaded = ui::LayoutLoader::loadFromText(
      "Banner", R"({ "objects": [ { "kind": "AsyncImageView", "frame": [6, 70, 308, 150] } ] })", owner,
      ui::LayoutBindings());
  ASSERT_TRUE(loaded.ok()) << loaded.error;
  // A plain view with the same frame would not do: the kind must create the remote picture class
  // itself.
  const auto banner = std::dynamic_pointer_cast<AsyncImageView>(loaded.topLevelObjects.at(0));
  ASSERT_TRUE(banner);
  // Unlike the busy views, this one keeps the size from the layout file.
  EXPECT_EQ(banner->frame(), (ui::Rect{6, 70, 308, 150}));
}
