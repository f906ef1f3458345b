/*
 * Tests a QVNavigationController that keeps a picture of the covered screen for every custom push
 * and lets the user drag the top screen to the right to go back. Pushes add a picture and pops
 * remove one per screen, so with custom pushes alone there is one picture fewer than there are
 * screens. A drag shows the last picture as a backdrop below the moving view, and the stack
 * changes only when the animation after the release has ended. Plain colours tell the screens
 * apart in the pictures.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TouchSimulator.h"
#include "screens/InterfaceOrientation.h"
#include "screens/ScreensTestEnvironment.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

struct RootStackFixture : ::testing::Test {
  ScreensTestEnvironment env;
  std::shared_ptr<ColouredScreen> root = std::make_shared<ColouredScreen>(ui::Color::red());
  // In push order and never shortened by a pop, so pushed[i] stays valid, and its counters can be
  // read, after the screen has left the stack.
  std::vector<std::shared_ptr<ColouredScreen>> pushed;
  std::shared_ptr<QVNavigationController> nav;

  void SetUp() override { nav = env.showRootStack(root); }

  // Pushes `count` screens (green, blue, white, …) without animation.
  void pushScreens(int count) {
    const ui::Color colours[] = {ui::Color::green(), ui::Color::blue(), ui::Color::white(), ui::Color::gray()};
    for (int i = 0; i < count; ++i) {
      // The colour follows the total number pushed so far, so a second call continues the cycle
      // instead of starting again at green.
      auto screen = std::make_shared<ColouredScreen>(colours[pushed.size() % 4]);
      pushed.push_back(screen);
      nav->customPushViewController(screen, false);
    }
    env.loop.runUntilIdle();
  }

  // A drag that begins at x = 60 (the pan begins after its 10 pt hysteresis from x = 50) and is
  // released `distance` points right of that.
  void dragAndRelease(double distance, double y = 300) {
    ui::TouchSimulator::pan({{50, y}, {60, y}, {60 + distance, y}}, seconds(0.2));
  }
};

TEST_F(RootStackFixture, EveryPushKeepsAPictureOfTheCoveredStack) {
  pushScreens(3);
  ASSERT_EQ(nav->viewControllers().size(), 4u);
  ASSERT_EQ(nav->screenShotsList().size(), 3u);
  // Pictures at one pixel per point, of the screen that was on top at the time.
  const ui::Color expected[] = {ui::Color::red(), ui::Color::green(), ui::Color::blue()};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& picture = nav->screenShotsList()[i];
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixelSize(), (ui::Size{320, 568}));
    EXPECT_EQ(picture->pixelAt(160, 300), expected[i]) << "picture " << i;
  }

  // Two of the four screens go, leaving the root and pushed[0]; the one picture left is the red
  // root that pushed[0] covers.
  nav->customPopViewControllerWithLevel(2, false);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  ASSERT_EQ(nav->screenShotsList().size(), 1u);
  EXPECT_EQ(nav->screenShotsList()[0]->pixelAt(10, 10), ui::Color::red());
  EXPECT_EQ(nav->topViewController(), pushed[0]);
}

TEST_F(RootStackFixture, APushTheStackRefusesKeepsNoPicture) {
  pushScreens(1);
  // Three refusals: no screen at all, the screen already on top, and the root, which is already
  // lower in the stack. A picture taken for any of them would put the two lists out of step.
  nav->customPushViewController(nullptr, false);
  nav->customPushViewController(pushed[0], false);
  nav->customPushViewController(root, false);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(nav->screenShotsList().size(), 1u);
}

TEST_F(RootStackFixture, PopsByLevelOutsideTheStackChangeNothing) {
  pushScreens(2);
  // With three screens only levels 1 and 2 are possible; 3 would remove the root as well.
  for (int64_t level : {int64_t{0}, int64_t{-1}, int64_t{3}, int64_t{4}}) {
    nav->customPopViewControllerWithLevel(level, false);
    EXPECT_EQ(nav->viewControllers().size(), 3u) << level;
    EXPECT_EQ(nav->screenShotsList().size(), 2u) << level;
  }
}

TEST_F(RootStackFixture, APopWithoutAnimationSendsCleanOnBackToEveryPoppedScreen) {
  pushScreens(4);
  // Goes from five screens to three with animation; the two popped screens get no cleanOnBack,
  // even after the animation.
  nav->customPopViewControllerWithLevel(2, true);
  env.loop.advance(seconds(0.5));
  EXPECT_EQ(pushed[3]->cleanOnBackCount, 0);
  EXPECT_EQ(pushed[2]->cleanOnBackCount, 0);

  // Pops pushed[1] and pushed[0] without animation, and each is told exactly once.
  nav->customPopViewControllerWithLevel(2, false);
  EXPECT_EQ(pushed[1]->cleanOnBackCount, 1);
  EXPECT_EQ(pushed[0]->cleanOnBackCount, 1);
  EXPECT_EQ(nav->topViewController(), root);
  EXPECT_TRUE(nav->screenShotsList().empty());
}

TEST_F(RootStackFixture, AScreenPushedWithThePlatformsPushHasNoPictureAndBlocksAPopByLevel) {
  pushScreens(1);
  nav->pushViewController(std::make_shared<ColouredScreen>(ui::Color::blue()), false);
  env.loop.runUntilIdle();
  // Three screens, one picture: a pop of two finds too few pictures and changes nothing.
  nav->customPopViewControllerWithLevel(2, false);
  EXPECT_EQ(nav->viewControllers().size(), 3u);
}

struct DragCase {
  // Measured from x 60, where the pan begins, not from the first touch at x 50.
  double distance;
  bool pops;
};

TEST_F(RootStackFixture, AReleaseMoreThan100PointsRightPopsAfterTheSlideOut) {
  // 100 and 101 show that the limit itself does not pop. A drag to the left is an ordinary
  // cancelled drag.
  for (const DragCase c : {DragCase{100, false}, DragCase{101, true}, DragCase{-40, false}, DragCase{250, true}}) {
    SCOPED_TRACE(c.distance);
    // The stack carries over between cases, so the size is read afresh each time: 4 stays 4, 7
    // becomes 6, 9 stays 9 and 12 becomes 11.
    pushScreens(3);
    const auto top = pushed.back();
    const std::size_t before = nav->viewControllers().size();
    dragAndRelease(c.distance);
    // The finger is already up, but the controller counts as moving until the slide has finished.
    EXPECT_TRUE(nav->isMoving());
    ASSERT_TRUE(nav->backgroundView());
    EXPECT_FALSE(nav->backgroundView()->isHidden());
    // Nothing changes before the 0.3 s animation ends.
    env.loop.advance(seconds(0.29));
    EXPECT_EQ(nav->viewControllers().size(), before);
    EXPECT_EQ(top->cleanOnBackCount, 0);
    env.loop.advance(seconds(0.02));
    EXPECT_EQ(nav->viewControllers().size(), c.pops ? before - 1 : before);
    EXPECT_EQ(top->cleanOnBackCount, c.pops ? 1 : 0);
    // Holds after a pop and after a cancelled drag alike, so a drag must not leave a picture too
    // many or too few.
    EXPECT_EQ(nav->screenShotsList().size(), nav->viewControllers().size() - 1);
    EXPECT_FALSE(nav->isMoving());
    EXPECT_TRUE(nav->backgroundView()->isHidden());
    EXPECT_EQ(nav->view()->frame().x(), 0);
    EXPECT_EQ(nav->view()->presentedFrame().x(), 0);
  }
}

TEST_F(RootStackFixture, MidDragTheMaskDimsAndTheBackdropFollowsAtAQuarterOfTheSpeed) {
  pushScreens(2);
  auto& input = ui::TouchInput::shared();
  const auto id = input.touchDown({50, 300});
  env.loop.advance(seconds(0.02));
  input.touchMove(id, {60, 300});  // the pan begins here
  env.loop.advance(seconds(0.02));
  input.touchMove(id, {220, 300});
  // The finger is 220 - 60 = 160 pt from where the pan began, half of the screen's width.
  EXPECT_EQ(nav->view()->frame().x(), 160);
  // The mask goes from 0.4 at rest to 0 at 320 pt, so half way it is 0.2.
  EXPECT_FLOAT_EQ(static_cast<float>(nav->blackMask()->alpha()), 0.2f);
  ASSERT_TRUE(nav->lastScreenShotView());
  // The backdrop travels from x -200 to 0 while the top screen travels from 0 to 320: -200 + 160 *
  // 200 / 320 = -100.
  EXPECT_EQ(nav->lastScreenShotView()->frame(), (ui::Rect{-100, 0, 320, 568}));
  // The backdrop is the picture of the screen below: the first pushed screen (green).
  EXPECT_EQ(nav->lastScreenShotView()->image(), nav->screenShotsList().back());
  // The backdrop and mask sit right below the navigation view in the window.
  const auto& windowViews = env.window->subviews();
  ASSERT_GE(windowViews.size(), 2u);
  EXPECT_EQ(windowViews[windowViews.size() - 2], nav->backgroundView());
  EXPECT_EQ(windowViews.back(), nav->view());

  // Left of the start the top screen stays at 0 and the mask at 0.4.
  env.loop.advance(seconds(0.02));
  // 20 - 60 = -40, which is held at 0.
  input.touchMove(id, {20, 300});
  EXPECT_EQ(nav->view()->frame().x(), 0);
  EXPECT_FLOAT_EQ(static_cast<float>(nav->blackMask()->alpha()), 0.4f);
  EXPECT_EQ(nav->lastScreenShotView()->frame().x(), -200);
  // Beyond the screen's width it stops at 320 and the mask is clear.
  env.loop.advance(seconds(0.02));
  // 500 - 60 = 440, which is held at 320.
  input.touchMove(id, {500, 300});
  EXPECT_EQ(nav->view()->frame().x(), 320);
  EXPECT_EQ(nav->blackMask()->alpha(), 0);
  EXPECT_EQ(nav->lastScreenShotView()->frame().x(), 0);
  input.touchUp(id, {500, 300});
  env.loop.advance(seconds(0.31));
  // The release was far beyond 100 pt, so one of the three screens is gone after the 0.3 s
  // animation.
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(RootStackFixture, ADragOnTheRootAloneDoesNothing) {
  // A distance that would pop if there were a screen below; here not even the backdrop view is
  // made.
  dragAndRelease(200);
  env.loop.advance(seconds(0.5));
  EXPECT_FALSE(nav->backgroundView());
  EXPECT_FALSE(nav->isMoving());
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(RootStackFixture, ADragThatStartsOnATableCellsContentNeverBegins) {
  struct CellContent : ui::View {
    using ui::View::View;
    // The controller recognises cell content by this class name, so a plain view that returns it
    // can stand for a table cell.
    std::string className() const override { return "UITableViewCellContentView"; }
  };
  pushScreens(1);
  const auto content = std::make_shared<CellContent>(ui::Rect{0, 200, 320, 200});
  const auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 100});
  // Labels have to be enabled for touches before they can be the touched view; otherwise the
  // second start point would land on the content behind.
  label->setUserInteractionEnabled(true);
  content->addSubview(label);
  pushed[0]->view()->addSubview(content);

  // The label covers y 200 to 300, so the first start is just below it on the content itself. The
  // second is on the label, where the content is found only by looking at the views above the
  // touched one.
  for (const ui::Point start : {ui::Point{50, 300}, ui::Point{50, 220}}) {  // the content, then its label
    ui::TouchSimulator::pan({start, {start.x + 10, start.y}, {start.x + 200, start.y}}, seconds(0.2));
    env.loop.advance(seconds(0.5));
    EXPECT_FALSE(nav->backgroundView());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
  }
  // Elsewhere on the screen the drag works.
  dragAndRelease(200, 100);
  env.loop.advance(seconds(0.5));
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(RootStackFixture, CanDragBackAttachesAndDetachesTheRecognizerOnce) {
  pushScreens(2);
  // The flag reads false although the recognizer is already attached, so the test counts
  // recognizers on the view instead of relying on the flag.
  EXPECT_FALSE(nav->canDragBack());
  ASSERT_TRUE(nav->panGestureRecognizer());
  const auto recognizersOnView = [&] {
    int n = 0;
    for (const auto& r : nav->view()->gestureRecognizers()) n += r == nav->panGestureRecognizer();
    return n;
  };
  EXPECT_EQ(recognizersOnView(), 1);  // on from the start

  // Called twice, because a repeated call must change nothing; the same goes for switching it on
  // again below.
  nav->setCanDragBack(false);
  nav->setCanDragBack(false);
  EXPECT_EQ(recognizersOnView(), 0);
  dragAndRelease(200);
  env.loop.advance(seconds(0.5));
  // The same 200 pt drag pops once the recognizer is back, so the unchanged three screens come
  // from its absence.
  EXPECT_EQ(nav->viewControllers().size(), 3u);

  nav->setCanDragBack(true);
  nav->setCanDragBack(true);
  EXPECT_TRUE(nav->canDragBack());
  EXPECT_EQ(recognizersOnView(), 1);
  dragAndRelease(200);
  env.loop.advance(seconds(0.5));
  EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(RootStackFixture, OnlyPortraitOrientationsRotate) {
  // The general answer is no, even though both portrait orientations are accepted when asked about
  // one by one.
  EXPECT_FALSE(nav->shouldAutorotate());
  EXPECT_TRUE(nav->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
  EXPECT_TRUE(nav->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown));
  EXPECT_FALSE(nav->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
  EXPECT_FALSE(nav->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
}

}  // namespace
