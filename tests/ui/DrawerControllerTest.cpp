/*
 * Drives a drawer controller with direct calls and simulated fingers, and checks its open side,
 * its geometry and the appearance callbacks its screens receive. The fixture puts a centre and a
 * left screen into a drawer, makes that the root of a test window, and lets each screen count its
 * own callbacks. Touches go through the shared TouchInput, while time passes when a test advances
 * env.loop. An animation or a released pan therefore has to be run out on that loop before its end
 * state is read.
 */
#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/TouchSimulator.h"
#include "platform/ui/ViewController.h"
#include "ui/OverlaySnapshot.h"
#include "ui/UiTestEnvironment.h"

namespace ui = platform::ui;
using platform::seconds;
using ui::Color;
using ui::DrawerSide;
using ui::Point;
using ui::Rect;

namespace {

// A screen that counts its appearances.
struct CountingScreen : ui::ViewController {
  Color color;
  int appeared = 0;
  int disappeared = 0;
  explicit CountingScreen(Color c) : color(c) {}
  void viewDidLoad() override { view()->setBackgroundColor(color); }
  void viewDidAppear(bool) override { ++appeared; }
  void viewDidDisappear(bool) override { ++disappeared; }
};

// The time a full slide takes: the fixture's 265 point drawer width divided by the controller's
// velocity. It has to follow any change to the width set in the constructor.
constexpr double kOpenSeconds = 265 / ui::DrawerController::kAnimationVelocity;

// Member order matters: the drawer is built from both screens, so they are declared before it, and
// env comes first so that the window and loop exist before everything else and are destroyed last.
struct DrawerControllerTest : ::testing::Test {
  UiTestEnvironment env;
  std::shared_ptr<CountingScreen> center = std::make_shared<CountingScreen>(Color::rgb255(240, 240, 240));
  std::shared_ptr<CountingScreen> left = std::make_shared<CountingScreen>(Color::rgb255(30, 120, 200));
  std::shared_ptr<ui::DrawerController> drawer = std::make_shared<ui::DrawerController>(center, left);

  DrawerControllerTest() {
    drawer->setMaximumLeftDrawerWidth(265);
    drawer->setOpenDrawerGestureModeMask(ui::OpenDrawerGestureModeAll);
    drawer->setCloseDrawerGestureModeMask(ui::CloseDrawerGestureModeAll);
    env.window->setRootViewController(drawer);
  }

  // A finger from `from` to `to` in `steps` moves 20 ms apart; lifted unless told otherwise.
  ui::TouchInput::TouchId drag(Point from, Point to, int steps = 10, bool lift = true) {
    // The clock advances before each move, so the moves are spaced in time and the pan has a
    // speed: 100 points in 10 steps is 10 points per 20 ms, or 500 points a second. The last step
    // lands exactly on `to`, and the lift follows with no time in between. With `lift` false the
    // finger stays down, and the caller must end the touch with the returned id.
    auto& input = ui::TouchInput::shared();
    const auto id = input.touchDown(from);
    for (int i = 1; i <= steps; ++i) {
      env.loop.advance(std::chrono::milliseconds(20));
      input.touchMove(id, {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    if (lift) input.touchUp(id, to);
    return id;
  }
};

TEST_F(DrawerControllerTest, OpensTo265AndReportsItsVisibleWidth) {
  EXPECT_EQ(left->appeared, 0);  // the closed drawer's screen is not on screen
  bool finished = false;
  drawer->openDrawerSide(DrawerSide::Left, true, [&](bool f) { finished = f; });
  // Nothing has advanced yet, so these checks pin what changes inside the call itself: the side,
  // the model width and the appearance. Only the presented frame and the completion wait for the
  // clock.
  EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 265);  // the model value, at once
  EXPECT_EQ(left->appeared, 1);

  env.loop.advance(seconds(kOpenSeconds / 2));
  // The bounds are loose on purpose: they hold for any curve that is under way at half time,
  // without assuming the centre is at exactly 132.5.
  const double halfway = drawer->centerContainerView()->presentedFrame().minX();
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 265);
  EXPECT_FALSE(finished);

  // The extra 10 ms carries the clock past the end, so rounding of the two halves cannot leave the
  // animation just short of finishing.
  env.loop.advance(seconds(kOpenSeconds / 2 + 0.01));
  EXPECT_TRUE(finished);
  EXPECT_DOUBLE_EQ(drawer->centerContainerView()->presentedFrame().minX(), 265);
  EXPECT_FALSE(center->view()->isUserInteractionEnabled());

  drawer->closeDrawer(true);
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
  env.loop.advance(seconds(kOpenSeconds + 0.01));
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 0);
  // The left screen gets its disappearance and leaves the view tree once the slide is over. The
  // centre merely moved aside, so its own count stays at 0.
  EXPECT_EQ(left->disappeared, 1);
  EXPECT_EQ(left->view()->superview(), nullptr);
  EXPECT_TRUE(center->view()->isUserInteractionEnabled());
  EXPECT_EQ(center->disappeared, 0);
}

TEST_F(DrawerControllerTest, APanShowsTheDrawerUnderTheFingerAndSettlesByWhereItEnds) {
  auto& input = ui::TouchInput::shared();
  const auto id = drag({40, 300}, {140, 300}, 10, false);
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 100);  // the centre follows the finger
  // During a pan the width and the open side disagree: 100 points show and the left screen has
  // appeared, yet no side counts as open until the finger lifts and the drawer settles.
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
  EXPECT_EQ(left->appeared, 1);
  // Held still, then lifted short of half way: it falls shut.
  env.loop.advance(seconds(0.5));
  // A move to the same point after the pause gives the pan a recent sample without travel, so the
  // release is slow and position decides. Here 100 is below half of 265, which is 132.5.
  input.touchMove(id, {140, 300});
  input.touchUp(id, {140, 300});
  env.loop.advance(seconds(1));
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 0);
  EXPECT_EQ(left->disappeared, 1);

  // Past half way and slow: it opens.
  const auto id2 = drag({10, 300}, {200, 300}, 10, false);
  env.loop.advance(seconds(0.5));
  // The same pause and still move as before, but now the finger has travelled 190 points, which is
  // beyond 132.5.
  input.touchMove(id2, {200, 300});
  input.touchUp(id2, {200, 300});
  env.loop.advance(seconds(1));
  EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 265);
}

TEST_F(DrawerControllerTest, GestureModesDecideWhichPansAndTapsCount) {
  // Every row makes the same 200 point flick, so a different outcome can come only from the mode
  // mask and the starting point.
  struct Case {
    const char* name;
    unsigned openModes;
    Point start;
    bool opens;
  };
  const Case cases[] = {
      {"no modes", ui::OpenDrawerGestureModeNone, {100, 300}, false},
      {"centre pan", ui::OpenDrawerGestureModePanningCenterView, {100, 300}, true},
      {"bezel pan at the edge", ui::OpenDrawerGestureModeBezelPanningCenterView, {10, 300}, true},
      {"bezel pan off the edge", ui::OpenDrawerGestureModeBezelPanningCenterView, {100, 300}, false},
      {"navigation bar only (no bar)", ui::OpenDrawerGestureModePanningNavigationBar, {100, 30}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows share one drawer, so it is shut first without animation; otherwise a row that opened it
    // would decide the next one.
    drawer->closeDrawer(false);
    drawer->setOpenDrawerGestureModeMask(c.openModes);
    drag(c.start, {c.start.x + 200, c.start.y});  // a quick flick to the right
    env.loop.advance(seconds(1));
    EXPECT_EQ(drawer->openSide() == DrawerSide::Left, c.opens);
    EXPECT_EQ(drawer->visibleLeftDrawerWidth(), c.opens ? 265 : 0);
  }
}

TEST_F(DrawerControllerTest, ATapOnTheCentreClosesItAndNeverReachesTheCentresButtons) {
  auto button = std::make_shared<ui::Button>(Rect{270, 100, 40, 40});
  int taps = 0;
  button->addAction(
      "tap", [&](ui::Control&) { ++taps; }, ui::ControlEventTouchUpInside);
  center->view()->addSubview(button);
  drawer->openDrawerSide(DrawerSide::Left, false);
  ui::TouchSimulator::tap({265 + 20, 120});  // on the button, moved right with the centre
  env.loop.advance(seconds(1));
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
  // With the centre back at 0, x 290 and y 120 lie inside the button's 270 to 310 by 100 to 140.
  // This tap shows that the button does work, so the zero above means something.
  ui::TouchSimulator::tap({290, 120});
  EXPECT_EQ(taps, 1);

  // Without the tap mode a tap leaves it open.
  drawer->setCloseDrawerGestureModeMask(ui::CloseDrawerGestureModeNone);
  drawer->openDrawerSide(DrawerSide::Left, false);
  ui::TouchSimulator::tap({290, 120});
  env.loop.advance(seconds(1));
  EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
}

TEST_F(DrawerControllerTest, APanHandedOverByAnotherViewMovesTheDrawerWhateverTheModes) {
  // A pager inside the centre forwards its own pan, as the home pager does on its first page.
  drawer->setOpenDrawerGestureModeMask(ui::OpenDrawerGestureModeNone);
  auto pager = std::make_shared<ui::View>(Rect{0, 100, 320, 300});
  center->view()->addSubview(pager);
  auto pagerPan = std::make_shared<ui::PanGestureRecognizer>();
  std::vector<double> seen;
  // The cast is valid because this target is added to a pan recogniser alone. The drawer is moved
  // first and read second, so each entry in `seen` is the width after that event.
  pagerPan->addTarget(drawer, [&seen](ui::DrawerController& d, ui::GestureRecognizer& g) {
    d.panGestureCallback(static_cast<ui::PanGestureRecognizer&>(g));
    seen.push_back(d.visibleLeftDrawerWidth());
  });
  pager->addGestureRecognizer(pagerPan);

  drag({50, 200}, {250, 200});
  // An assertion that stops the test, because the next line indexes from the end and would wrap
  // around on a shorter list.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_GT(seen[seen.size() - 2], 0);  // the pager could read the drawer showing mid-pan
  env.loop.advance(seconds(1));
  EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
  EXPECT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 265);
}

TEST_F(DrawerControllerTest, ParallaxMovesTheDrawerAtAFractionOfTheCentresPace) {
  drawer->setDrawerVisualState(ui::DrawerController::parallaxVisualState(2.0));
  const auto id = drag({40, 300}, {172.5, 300}, 10, false);
  ASSERT_DOUBLE_EQ(drawer->visibleLeftDrawerWidth(), 132.5);  // half open
  // Half open leaves 132.5 points to go; divided by the parallax factor 2.0, that puts the
  // drawer's view 66.25 points to the left. Fully open, the shift is 0.
  EXPECT_DOUBLE_EQ(left->view()->transform().tx, -132.5 / 2);
  ui::TouchInput::shared().touchCancel(id);
  drawer->openDrawerSide(DrawerSide::Left, false);
  EXPECT_DOUBLE_EQ(left->view()->transform().tx, 0);
}

// The shell loads the drawer's screen at launch, while the parallax still holds it shifted:
// once open, it fills the drawer's width from the left edge, not a screen-wide view shifted left.
TEST_F(DrawerControllerTest, ADrawerScreenLoadedBeforeOpeningFillsTheDrawerOnceOpen) {
  drawer->setDrawerVisualState(ui::DrawerController::parallaxVisualState(2.0));
  // Asking for each view loads it now, after the parallax is set and before anything opens. That
  // order is what this test is about.
  drawer->view();
  left->view();
  drawer->closeDrawer(false);
  drawer->openDrawerSide(DrawerSide::Left, true);
  env.loop.advance(seconds(1));
  EXPECT_DOUBLE_EQ(left->view()->transform().tx, 0);
  EXPECT_EQ(left->view()->frame(), (Rect{0, 0, 265, env.window->bounds().size.height}));
}

TEST_F(DrawerControllerTest, DrawsTheDrawerBesideTheShiftedCentre) {
  drawer->view()->setBackgroundColor(Color::rgb255(50, 53, 55));
  drawer->setDrawerVisualState(ui::DrawerController::parallaxVisualState(2.0));
  drawer->openDrawerSide(DrawerSide::Left, true);
  env.loop.advance(seconds(1));
  // The picture has 2 pixels per point, so the samples below multiply points by 2. With the
  // centre's edge at 265, x 100 falls in the drawer and x 300 in the centre.
  auto picture = ui::renderView(*env.window, 2);
  saveOverlaySnapshot(picture, "drawer_open");
  EXPECT_TRUE(colorNear(picture->pixelAt(100 * 2, 300 * 2), Color::rgb255(30, 120, 200)));
  EXPECT_TRUE(colorNear(picture->pixelAt(300 * 2, 300 * 2), Color::rgb255(240, 240, 240)));
  // The centre's shadow darkens the drawer just left of the centre's edge.
  const Color shade = picture->pixelAt(262 * 2, 300 * 2);
  // The drawer's plain blue is 200 / 255, about 0.78, so the shadow must bring it below about 0.73
  // at 3 points from the edge.
  EXPECT_LT(shade.b, 200 / 255.0 - 0.05);
}

}  // namespace
