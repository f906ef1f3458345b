/*
 * Presents a tip bubble over a small target in a container, then checks where it lands, which
 * touches it takes and how it is drawn. The fixture puts container and target in the window, so
 * simulated taps travel through real hit testing, and a shared delegate counts dismissals made by
 * the user. Showing and fading take time on the environment's loop, so tests that present with
 * animation advance it before they tap or draw.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PopTipView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchSimulator.h"
#include "ui/OverlaySnapshot.h"
#include "ui/UiTestEnvironment.h"

namespace ui = platform::ui;
using platform::seconds;
using ui::Color;
using ui::Point;
using ui::Rect;

namespace {

// Counts only dismissals by touch; one made in code must leave the count alone.
struct DismissCounter : ui::PopTipViewDelegate {
  int byUser = 0;
  void popTipViewWasDismissedByUser(ui::PopTipView&) override { ++byUser; }
};

struct PopTipViewTest : ::testing::Test {
  UiTestEnvironment env;
  std::shared_ptr<ui::View> container = std::make_shared<ui::View>(Rect{0, 0, 320, 568});
  // Spans x 20 to 80 and y 400 to 430, so a pointer from above aims at x 50, just over y 400.
  std::shared_ptr<ui::Button> target = std::make_shared<ui::Button>(Rect{20, 400, 60, 30});
  std::shared_ptr<DismissCounter> delegate = std::make_shared<DismissCounter>();

  PopTipViewTest() {
    container->setBackgroundColor(Color::white());
    target->setBackgroundColor(Color::rgb255(200, 60, 60));
    container->addSubview(target);
    env.window->addSubview(container);
  }

  // The receiver list's set-up: a 130 × 150 picture as content, pointing down, flat, no
  // shadow, dismissed by a tap anywhere, no corners or border, no gradient.
  std::shared_ptr<ui::PopTipView> receiverList(std::shared_ptr<ui::View> content = nullptr) {
    if (!content) {
      content = std::make_shared<ui::ImageView>(Rect{0, 0, 130, 150});
      content->setBackgroundColor(Color::rgb255(40, 40, 40));
    }
    auto tip = std::make_shared<ui::PopTipView>(content);
    tip->setPreferredPointDirection(ui::PointDirection::Down);
    tip->setHas3DStyle(false);
    tip->setHasShadow(false);
    tip->setDismissTapAnywhere(true);
    // With no corners and no border the bubble adds no padding, so its rectangle equals the
    // content's size and can be checked exactly.
    tip->setBubbleCornerRadius(0);
    tip->setBubbleBorderWidth(0);
    tip->setHasGradientBackground(false);
    tip->setBubbleColor(Color::rgb255(40, 40, 40));
    tip->setDelegate(delegate);
    return tip;
  }
};

TEST_F(PopTipViewTest, PointsDownAtTheTargetAndStaysInsideTheContainer) {
  auto tip = receiverList();
  tip->presentPointingAtView(target, container, true);
  EXPECT_EQ(tip->superview(), container);
  EXPECT_EQ(tip->frame(), container->bounds());  // a tap anywhere reaches it
  // The tip view covers the whole container, so its own coordinates and the container's agree and
  // can be compared directly.
  EXPECT_EQ(tip->pointerTip(), (Point{50, 400 - ui::PopTipView::kTopMargin}));
  // Centred on the tip it would start at -15: kept 2 pt inside the container.
  EXPECT_EQ(tip->bubbleRect(), (Rect{ui::PopTipView::kSidePadding, 398 - 12 - 150, 130, 150}));
  EXPECT_EQ(tip->customView()->frame(), tip->bubbleRect());
}

TEST_F(PopTipViewTest, AnyDirectionPointsUpWhenTheBubbleDoesNotFitAbove) {
  // Only 40 pt lie above this target, while the bubble needs 80 for the padded content, 12 for the
  // pointer and 2 for the gap. It therefore goes below.
  target->setFrame({200, 40, 60, 30});
  auto content = std::make_shared<ui::View>(Rect{0, 0, 100, 60});
  auto tip = std::make_shared<ui::PopTipView>(content);  // defaults: corners of 10 pad the content
  tip->presentPointingAtView(target, container, false);
  EXPECT_EQ(tip->pointDirection(), ui::PointDirection::Up);
  // The bubble's rectangle is in the tip view's coordinates. That view no longer starts at the
  // container's origin, so the rectangle is shifted before the comparison.
  const Rect inContainer = tip->bubbleRect().offsetBy(tip->frame().minX(), tip->frame().minY());
  EXPECT_EQ(inContainer, (Rect{230 - 60, 70 + 2 + 12, 120, 80}));
  EXPECT_EQ(tip->frame(), (Rect{170, 72, 120, 92}));  // the bubble and its pointer only
}

TEST_F(PopTipViewTest, ATapOutsideTheBubbleDismissesItAndTellsTheDelegateOnce) {
  auto tip = receiverList();
  tip->presentPointingAtView(target, container, true);
  // Lets the animated appearance finish before the tap.
  env.loop.advance(seconds(1));
  ui::TouchSimulator::tap({250, 100});
  // The tip stops counting as presented at once, but its view stays in the container until the
  // fade is over. The later tap at the same point must therefore find nothing to dismiss.
  EXPECT_FALSE(tip->isPresented());
  EXPECT_EQ(delegate->byUser, 1);
  EXPECT_EQ(tip->superview(), container);  // fading out
  env.loop.advance(seconds(ui::PopTipView::kFadeSeconds));
  EXPECT_EQ(tip->superview(), nullptr);
  ui::TouchSimulator::tap({250, 100});
  EXPECT_EQ(delegate->byUser, 1);
}

TEST_F(PopTipViewTest, ContentThatTakesItsTouchesKeepsThemAndCodeDismissesSilently) {
  auto content = std::make_shared<ui::View>(Rect{0, 0, 130, 150});
  auto row = std::make_shared<ui::Button>(Rect{0, 0, 130, 30});
  int picks = 0;
  row->addAction(
      "pick", [&](ui::Control&) { ++picks; }, ui::ControlEventTouchUpInside);
  content->addSubview(row);
  auto tip = receiverList(content);
  tip->presentPointingAtView(target, container, false);
  // The row is a button, so it takes the touch itself and the bubble does not treat it as a
  // dismissing tap, even with tap anywhere switched on.
  ASSERT_TRUE(ui::TouchSimulator::tapView(row));
  EXPECT_EQ(picks, 1);
  EXPECT_TRUE(tip->isPresented());

  tip->dismissAnimated(true);  // the pick closes the list
  env.loop.advance(seconds(1));
  EXPECT_EQ(tip->superview(), nullptr);
  EXPECT_EQ(delegate->byUser, 0);
}

TEST_F(PopTipViewTest, WithoutTapAnywhereOnlyTheBubbleDismisses) {
  auto tip = receiverList();
  tip->setDismissTapAnywhere(false);
  int targetTaps = 0;
  target->addAction(
      "tap", [&](ui::Control&) { ++targetTaps; }, ui::ControlEventTouchUpInside);
  tip->presentPointingAtView(target, container, false);
  // This tap comes first because the next one dismisses the tip. It shows that a touch outside the
  // bubble passes through to the view beneath.
  ui::TouchSimulator::tap({50, 415});  // the target, below the bubble
  EXPECT_EQ(targetTaps, 1);
  EXPECT_EQ(delegate->byUser, 0);
  // The bubble spans x 2 to 132 and y 236 to 386, so this point is well inside it.
  ui::TouchSimulator::tap({60, 300});  // the bubble's picture takes no touches: the bubble does
  EXPECT_EQ(delegate->byUser, 1);
}

TEST_F(PopTipViewTest, DrawsTheBubbleAndItsPointer) {
  auto tip = receiverList();
  tip->setBubbleCornerRadius(8);
  tip->setBubbleBorderWidth(1);
  tip->setBubbleBorderColor(Color::white());
  tip->presentPointingAtView(target, container, true);
  env.loop.advance(seconds(1));
  // Drawn at two pixels per point, which is why the sample positions below are doubled.
  auto picture = ui::renderView(*container, 2);
  saveOverlaySnapshot(picture, "pop_tip");
  const Point tipPoint = tip->pointerTip();
  // Just above the tip, inside the pointer: the bubble's colour; beside it: the background.
  EXPECT_TRUE(
      colorNear(picture->pixelAt(int(tipPoint.x * 2), int((tipPoint.y - 4) * 2)), Color::rgb255(40, 40, 40), 0.1));
  // The pointer fills the 12 pt between the bubble's bottom edge and the tip. Both samples lie 4
  // pt above the tip, in that band, so this one, 14 pt to the side, misses pointer and bubble
  // alike.
  EXPECT_EQ(picture->pixelAt(int((tipPoint.x + 14) * 2), int((tipPoint.y - 4) * 2)), Color::white());
}

}  // namespace
