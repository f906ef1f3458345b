/*
 * Checks the life of a screen's waiting overlay: how it is shown, placed, reused, hidden by hand
 * or by time, and forgotten. The screen holds the current overlay in HUD(), and the tests keep a
 * reference of their own to look at an overlay the screen has let go. Timed cases advance the loop
 * to just before and just after a limit, because hiding begins at the limit while the overlay is
 * forgotten only once its fade is over.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "screens/BaseUIViewController.h"
#include "screens/ScreensTestEnvironment.h"
#include "screens/WaitingAnimationView.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

// Overrides nothing, so what is seen is the behaviour of the base class.
class BusyScreen : public BaseUIViewController {};

struct WaitingHUDFixture : ::testing::Test {
  ScreensTestEnvironment env;
  std::shared_ptr<BusyScreen> screen = std::make_shared<BusyScreen>();
  // Puts the screen in the window before every test, so its view exists and has its bounds.
  void SetUp() override { env.showRootStack(screen); }
};

TEST_F(WaitingHUDFixture, ThePlainOverlayCoversTheViewWithoutPanelAroundAStartedBusyAnimation) {
  screen->showWaitingHUD();
  const auto hud = screen->HUD();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->superview(), screen->view());
  EXPECT_EQ(hud->frame(), screen->view()->bounds());
  EXPECT_FALSE(hud->drawsPanel());
  EXPECT_DOUBLE_EQ(hud->opacity(), 0.6);
  EXPECT_TRUE(hud->isShowing());
  // The cast checks that the indicator is the screens' own busy animation and not some other view.
  const auto busy = std::dynamic_pointer_cast<WaitingAnimationView>(hud->indicator());
  ASSERT_TRUE(busy);
  EXPECT_TRUE(busy->isAnimating());
  env.loop.advance(seconds(0.5));
  EXPECT_EQ(hud->presentedAlpha(), 1);

  // A second show reuses the overlay as it is: no new one, no new centre.
  hud->setCenter({10, 10});
  // The centre set by hand serves as a marker: placing the overlay anew would move it away from
  // (10, 10).
  screen->showWaitingHUDWithText("加载中");
  EXPECT_EQ(screen->HUD(), hud);
  EXPECT_EQ(hud->center(), (ui::Point{10, 10}));
  EXPECT_EQ(hud->labelText(), "加载中");
  EXPECT_FALSE(hud->drawsPanel());  // the panel switch applies to a new overlay only
  // The label stands under the busy animation at once (nothing else lays the overlay out).
  std::shared_ptr<ui::Label> label;
  // The overlay gives no access to its label here, so it is looked for among the direct subviews.
  for (const auto& v : hud->subviews()) {
    if (auto l = std::dynamic_pointer_cast<ui::Label>(v)) label = l;
  }
  ASSERT_TRUE(label);
  EXPECT_GT(label->frame().height(), 0);
  EXPECT_GE(label->frame().y(), busy->frame().maxY());
}

TEST_F(WaitingHUDFixture, TheOverlayGoesDirectlyBelowADirectSubviewAndOnTopOtherwise) {
  const auto host = screen->view();
  const auto a = std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10});
  const auto b = std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10});
  const auto nested = std::make_shared<ui::View>(ui::Rect{0, 0, 5, 5});
  host->addSubview(a);
  host->addSubview(b);
  b->addSubview(nested);

  // The overlay slips in between a and b, at index 1: it covers a but leaves b visible and in
  // front.
  screen->showWaitingHUDInView(host, b);
  ASSERT_EQ(host->subviews().size(), 3u);
  EXPECT_EQ(host->subviews()[1], screen->HUD());
  EXPECT_EQ(host->subviews()[2], b);

  // The parent of nested is b, so host has no place directly below it and the overlay goes to the
  // end, over both a and b.
  screen->showWaitingHUDInView(host, nested);  // not a direct subview
  EXPECT_EQ(host->subviews().back(), screen->HUD());
}

TEST_F(WaitingHUDFixture, AHideForgetsTheOverlayAtOnceAndASecondHideDoesNothing) {
  screen->showWaitingHUDWithText("稍候");
  // Without this reference the overlay could not be examined after the hide, when HUD() is already
  // null.
  const auto hud = screen->HUD();
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->drawsPanel());
  screen->hideWaitingHUD();
  EXPECT_FALSE(screen->HUD());
  EXPECT_FALSE(hud->superview());
  EXPECT_FALSE(hud->delegate());
  screen->hideWaitingHUD();
  // Lets anything still pending run, to show that the second hide leaves nothing behind.
  env.loop.advance(seconds(1));
  EXPECT_FALSE(screen->HUD());
}

TEST_F(WaitingHUDFixture, ATimedOverlayHidesItselfAndIsForgottenWhenItReportsIt) {
  screen->showWaitingHUDWithText("稍候", 1.0f);
  const auto hud = screen->HUD();
  env.loop.advance(seconds(0.9));
  EXPECT_EQ(screen->HUD(), hud);
  EXPECT_TRUE(hud->isShowing());
  // Now at 1.1 s: the hide began at 1.0 s, but the screen keeps its reference until the overlay
  // reports the end of the fade.
  env.loop.advance(seconds(0.2));  // hiding since 1 s
  EXPECT_FALSE(hud->isShowing());
  EXPECT_EQ(screen->HUD(), hud);  // still fading
  // At 1.5 s the fade is over and the report has cleared the reference.
  env.loop.advance(seconds(0.4));
  EXPECT_FALSE(screen->HUD());
  EXPECT_FALSE(hud->superview());
}

TEST_F(WaitingHUDFixture, TheAutoDismissingOverlayRunsItsFinishingCallAfterTwoSecondsAndANewShowIsFresh) {
  const auto host = std::make_shared<ui::View>(ui::Rect{0, 100, 200, 300});
  screen->view()->addSubview(host);
  int finished = 0;
  screen->showWaitingAutoDismissHUDWithText("已保存", host, [&] { ++finished; });
  const auto first = screen->HUD();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->superview(), host);
  // The centre is in the host's own coordinates, so the host's y of 100 plays no part: 200 / 2 and
  // 300 / 2.
  EXPECT_EQ(first->center(), (ui::Point{100, 150}));  // half the host's width and height
  EXPECT_EQ(first->labelText(), "已保存");
  // 1.99 s and then 2.01 s bracket the two seconds after which the finishing call runs, exactly
  // once.
  env.loop.advance(seconds(1.99));
  EXPECT_EQ(finished, 0);
  env.loop.advance(seconds(0.02));
  EXPECT_EQ(finished, 1);
  env.loop.advance(seconds(0.5));
  EXPECT_FALSE(screen->HUD());
  EXPECT_FALSE(first->superview());

  screen->showWaitingHUD();
  const auto fresh = screen->HUD();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh, first);
  env.loop.advance(seconds(0.5));
  EXPECT_TRUE(fresh->isShowing());
  EXPECT_EQ(fresh->presentedAlpha(), 1);
  // Long past the two seconds of the first overlay, so a late hide meant for it would show up
  // here.
  env.loop.advance(seconds(5));
  EXPECT_EQ(screen->HUD(), fresh);  // the earlier overlay's delayed hide does not touch it
}

TEST_F(WaitingHUDFixture, TheFinishingCallKeepsTheScreenAliveUntilItHasRun) {
  // This screen is not put in the navigation stack, so after the reset nothing in the test owns it
  // and the pending call has to keep it alive.
  auto alone = std::make_shared<BusyScreen>();
  const std::weak_ptr<BusyScreen> weak = alone;
  int finished = 0;
  alone->showWaitingAutoDismissHUDWithText("好", alone->view(), [&] { ++finished; });
  alone.reset();
  EXPECT_FALSE(weak.expired());
  env.loop.advance(seconds(2.1));
  EXPECT_EQ(finished, 1);
  // The call has run at 2.1 s, but the overlay's fade may still hold the screen; once the loop is
  // idle the screen must be gone.
  env.loop.runUntilIdle();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
