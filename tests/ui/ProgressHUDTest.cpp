/*
 * Checks how a progress overlay shows, hides, lays itself out, takes touches and draws. The
 * fixture puts a white host view in a test window, and shownHUD() adds an overlay that reports to
 * a counting delegate. Time is stepped through env.loop, so a test picks the exact moment in a
 * delay or fade at which it looks. The delegate's count is the main evidence: one completed hide
 * must give one call, whichever way the hide was reached.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchSimulator.h"
#include "ui/OverlaySnapshot.h"
#include "ui/UiTestEnvironment.h"

namespace ui = platform::ui;
using platform::seconds;
using ui::Color;
using ui::Rect;

namespace {

struct CountingDelegate : ui::ProgressHUDDelegate {
  int hidden = 0;
  // Does not own the overlay. It serves to compare addresses; after a test that destroys the
  // overlay it must not be dereferenced.
  ui::ProgressHUD* last = nullptr;
  // Runs last in hudWasHidden, after the count is taken, so it may destroy the overlay. Empty
  // unless a test sets it, hence the check before the call, since calling an empty std::function
  // throws.
  std::function<void(ui::ProgressHUD&)> onHidden;
  void hudWasHidden(ui::ProgressHUD& hud) override {
    ++hidden;
    last = &hud;
    if (onHidden) onHidden(hud);
  }
};

struct ProgressHUDTest : ::testing::Test {
  // Declared first so that it is built before the views and destroyed after them.
  UiTestEnvironment env;
  std::shared_ptr<ui::View> host = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
  std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();

  ProgressHUDTest() {
    host->setBackgroundColor(Color::white());
    env.window->addSubview(host);
  }

  // Returns with the fade-in just started: a test that needs full opacity must advance the loop
  // first. The host holds a reference too, so the overlay can outlive the returned handle.
  std::shared_ptr<ui::ProgressHUD> shownHUD() {
    auto hud = std::make_shared<ui::ProgressHUD>(host->bounds());
    hud->setDelegate(delegate);
    host->addSubview(hud);
    hud->show(true);
    return hud;
  }
};

TEST_F(ProgressHUDTest, HidesAfterItsDelayAndTellsTheDelegateOnce) {
  auto hud = shownHUD();
  env.loop.advance(seconds(ui::ProgressHUD::kFadeSeconds));
  EXPECT_DOUBLE_EQ(hud->presentedAlpha(), 1);

  hud->hide(true, 2.0);
  // 1.9 s is just short of the 2 s delay, so nothing may have changed yet.
  env.loop.advance(seconds(1.9));
  EXPECT_TRUE(hud->isShowing());
  EXPECT_DOUBLE_EQ(hud->presentedAlpha(), 1);

  // Half way through the fade that starts at 2 s.
  env.loop.advance(seconds(0.1 + ui::ProgressHUD::kFadeSeconds / 2));
  // The overlay stops counting as showing when the fade starts, but the delegate is told when the
  // fade ends.
  EXPECT_FALSE(hud->isShowing());
  EXPECT_NEAR(hud->presentedAlpha(), 0.5, 0.01);
  EXPECT_EQ(delegate->hidden, 0);

  env.loop.advance(seconds(ui::ProgressHUD::kFadeSeconds / 2));
  EXPECT_EQ(delegate->hidden, 1);
  EXPECT_EQ(delegate->last, hud.get());
  EXPECT_TRUE(hud->isHidden());

  // Later hides, direct or delayed, find it hidden and tell nobody again.
  hud->hide(true);
  hud->hide(false, 0.5);
  env.loop.advance(seconds(5));
  EXPECT_EQ(delegate->hidden, 1);
}

TEST_F(ProgressHUDTest, AHideDuringTheDelayLeavesTheDelayedHideNothingToDo) {
  auto hud = shownHUD();
  hud->hide(true, 2.0);
  env.loop.advance(seconds(1));
  hud->hide(false);
  EXPECT_EQ(delegate->hidden, 1);  // not animated: at once
  // Runs to 4 s, well past the 2 s mark where the first hide comes due.
  env.loop.advance(seconds(3));
  EXPECT_EQ(delegate->hidden, 1);
}

TEST_F(ProgressHUDTest, TakenOutOfItsViewWhileFadingItFinishesOnALaterTurn) {
  // A screen hides its overlay animated and removes it at once; the cut fade still ends the
  // hide, after the removing call has returned.
  auto hud = shownHUD();
  env.loop.advance(seconds(1));
  hud->hide(true);
  hud->removeFromSuperview();
  // Still zero here: the removing call itself must not call back into the delegate.
  EXPECT_EQ(delegate->hidden, 0);
  env.loop.runUntilIdle();
  EXPECT_EQ(delegate->hidden, 1);
}

TEST_F(ProgressHUDTest, TheDelegateMayDropTheLastHandleWhileBeingTold) {
  std::weak_ptr<ui::ProgressHUD> weak;
  {
    auto hud = shownHUD();
    weak = hud;
    hud->hide(true, 1.0);
  }
  // Once the block above ends, the host's subview list is what keeps the overlay alive. Removing
  // it in the callback therefore drops the last owner while the hide is still finishing, and the
  // expired weak pointer proves that nothing else held on.
  delegate->onHidden = [](ui::ProgressHUD& hud) { hud.removeFromSuperview(); };
  env.loop.advance(seconds(1 + ui::ProgressHUD::kFadeSeconds));
  EXPECT_EQ(delegate->hidden, 1);
  EXPECT_TRUE(weak.expired());
}

TEST_F(ProgressHUDTest, AShowAfterAHideWinsOverTheOlderFade) {
  auto hud = shownHUD();
  env.loop.advance(seconds(1));
  hud->hide(true);
  env.loop.advance(seconds(0.1));
  hud->show(true);
  // Long enough for the interrupted hide to have ended, had it still been running; its completion
  // must neither hide the overlay nor reach the delegate.
  env.loop.advance(seconds(1));
  EXPECT_TRUE(hud->isShowing());
  EXPECT_FALSE(hud->isHidden());
  EXPECT_DOUBLE_EQ(hud->presentedAlpha(), 1);
  EXPECT_EQ(delegate->hidden, 0);
}

TEST_F(ProgressHUDTest, ACustomIndicatorSitsInTheMiddleAndTheLabelBelowIt) {
  ui::ScopedTextMeasurer measurer{nullptr};
  auto hud = std::make_shared<ui::ProgressHUD>(Rect{0, 0, 320, 568});
  auto indicator = std::make_shared<ui::View>(Rect{0, 0, 81, 55});
  hud->setIndicator(indicator);
  host->addSubview(hud);
  hud->layoutIfNeeded();
  EXPECT_EQ(indicator->center(), (ui::Point{160, 284}));
  // The panel is the indicator plus 20 on each side, 81 + 40 = 121 by 55 + 40 = 95, centred on the
  // middle of 320 × 568.
  EXPECT_EQ(hud->panelRect(), (Rect{160 - 60.5, 284 - 47.5, 121, 95}));
  EXPECT_EQ(hud->subviews().front(), indicator);  // the spinner it replaced is gone
  EXPECT_EQ(hud->subviews().size(), 2u);

  hud->setLabelText("加载中");
  hud->layoutIfNeeded();
  const Rect panel = hud->panelRect();
  const Rect label = hud->subviews().back()->frame();
  // The panel must grow by more than the gap, because the label's own height comes on top of it.
  EXPECT_GT(panel.size.height, 95 + ui::ProgressHUD::kLabelGap);
  EXPECT_DOUBLE_EQ(label.midX(), 160);
  EXPECT_GE(label.minY(), indicator->frame().maxY());
  EXPECT_DOUBLE_EQ(panel.maxY() - label.maxY(), ui::ProgressHUD::kMargin);
}

TEST_F(ProgressHUDTest, SwallowsTouchesMeantForTheViewsItCovers) {
  auto button = std::make_shared<ui::Button>(Rect{100, 400, 120, 44});
  int taps = 0;
  button->addAction(
      "tap", [&](ui::Control&) { ++taps; }, ui::ControlEventTouchUpInside);
  host->addSubview(button);
  // Added after the button, so the overlay lies above it. The tap at (160, 422) is the button's
  // centre, and it is blocked although the fade-in has not advanced.
  auto hud = shownHUD();
  ui::TouchSimulator::tap({160, 422});
  EXPECT_EQ(taps, 0);
  hud->hide(false);
  ui::TouchSimulator::tap({160, 422});
  EXPECT_EQ(taps, 1);  // a hidden overlay lets touches through
}

TEST_F(ProgressHUDTest, DrawsItsPanelAtTheGivenOpacityOrNone) {
  ui::ScopedTextMeasurer measurer{nullptr};
  auto hud = shownHUD();
  hud->setOpacity(0.6);
  hud->setLabelText("正在进入房间...");
  // Lets the fade-in finish; a half-faded overlay would change the blended colour checked below.
  env.loop.advance(seconds(1));
  host->layoutIfNeeded();
  const Rect panel = hud->panelRect();
  auto picture = ui::renderView(*host, 2);
  saveOverlaySnapshot(picture, "progress_hud");
  // Inside the panel, off its content: black at 0.6 over white.
  const int px = int((panel.minX() + 4) * 2), py = int((panel.midY()) * 2);
  EXPECT_TRUE(colorNear(picture->pixelAt(px, py), Color{0.4, 0.4, 0.4, 1})) << panel.minX();
  // Pixel (10, 10) is point (5, 5), outside the panel: the rest of the overlay leaves the host's
  // white as it is.
  EXPECT_EQ(picture->pixelAt(10, 10), Color::white());

  hud->setDrawsPanel(false);
  auto bare = ui::renderView(*host, 2);
  EXPECT_EQ(bare->pixelAt(px, py), Color::white());
}

}  // namespace
