// The desktop's back command (Escape, a mouse's back button): what is on top goes first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestEnvironment.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BackCommand.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace ui = platform::ui;

namespace {

// One object serves as delegate for both kinds of overlay. The separate lists keep an alert's
// button index from being taken for a sheet's.
struct Clicks : ui::AlertViewDelegate, ui::ActionSheetDelegate {
  std::vector<int> alert;
  std::vector<int> sheet;
  void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override { alert.push_back(index); }
  void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int index) override { sheet.push_back(index); }
};

// A screen whose way back is its own (a room that leaves, a hub that skips).
struct OwnWayBack : ui::ViewController, ui::BackHandler {
  int backs = 0;
  bool handles = true;
  // The question leaves `backs` alone, so a test can tell being asked for a target from being told
  // to go. `handles` drives both methods and keeps their answers in agreement.
  ui::BackAnswer backAnswer() override { return handles ? ui::BackAnswer::kGoes : ui::BackAnswer::kPass; }
  bool handleBack() override {
    ++backs;
    return handles;
  }
};

// Two plain screens are on the stack before each test: one that can be popped and the root that
// has to stay. They are pushed without animation, so no transition is running when a test begins.
struct BackFixture : ::testing::Test {
  UiTestEnvironment env;
  std::shared_ptr<ui::NavigationController> navigation = std::make_shared<ui::NavigationController>();
  std::shared_ptr<Clicks> clicks = std::make_shared<Clicks>();
  BackFixture() {
    env.window->setRootViewController(navigation);
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  }
  // Lets the animations of overlays and pops finish on the test loop before results are read,
  // without waiting in real time.
  void settle() { env.loop.advance(std::chrono::seconds(1)); }
};

}  // namespace

TEST_F(BackFixture, AnAlertGoesByItsCancelButtonBeforeTheScreenUnderIt) {
  struct Case {
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    int pressed;
  };
  // With a cancel button the back presses that one, which has index 0 and comes before the others.
  // Without one it presses the first of the others, again index 0: "好" in the second case.
  for (const Case& c : {Case{"取消", {"好"}, 0}, Case{std::nullopt, {"好", "再看看"}, 0}, Case{"关闭", {}, 0}}) {
    // The delegate is shared by the rounds, so the click of the last alert has to go first.
    clicks->alert.clear();
    auto alert = std::make_shared<ui::AlertView>("title", "message", clicks, c.cancel, c.others);
    alert->show();
    settle();
    ASSERT_TRUE(ui::goBack());
    settle();
    // Comparing the whole list also catches a second click from the same back.
    EXPECT_EQ(clicks->alert, std::vector<int>{c.pressed});
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(navigation->viewControllers().size(), 2U) << "the screen under the alert stays";
  }
}

TEST_F(BackFixture, ASheetGoesByItsCancelButton) {
  auto sheet = std::make_shared<ui::ActionSheet>("title", clicks, "取消", std::nullopt,
                                                 std::vector<std::string>{"拍照", "相册"});
  sheet->showInView(navigation->topViewController()->view());
  settle();
  ASSERT_TRUE(ui::goBack());
  settle();
  // The sheet itself is asked for the index, so the test does not depend on where the cancel
  // button stands among the others.
  EXPECT_EQ(clicks->sheet, std::vector<int>{sheet->cancelButtonIndex()});
  EXPECT_EQ(navigation->viewControllers().size(), 2U);
}

TEST_F(BackFixture, TheTopScreenGoesItsOwnWayOrIsPoppedAndTheRootStays) {
  auto own = std::make_shared<OwnWayBack>();
  navigation->pushViewController(own, false);
  // No settling is needed before the next check: the screen's own handler runs inside the call.
  ASSERT_TRUE(ui::goBack());
  EXPECT_EQ(own->backs, 1);
  EXPECT_EQ(navigation->viewControllers().size(), 3U) << "the screen's own way back ran instead of a pop";
  // From here the screen passes, which on a navigation stack means an ordinary pop: three screens
  // become two.
  own->handles = false;
  ASSERT_TRUE(ui::goBack());
  settle();
  EXPECT_EQ(navigation->viewControllers().size(), 2U) << "nothing of its own: popped";
  ASSERT_TRUE(ui::goBack());
  settle();
  EXPECT_EQ(navigation->viewControllers().size(), 1U);
  // False tells the caller that nothing took the command.
  EXPECT_FALSE(ui::goBack()) << "the root screen has nowhere to go";
  EXPECT_EQ(navigation->viewControllers().size(), 1U);
}

// Where the back command would go is told without going: what a check of dead ends asks.
TEST_F(BackFixture, TheTargetIsToldWithoutGoingAndAnAlertWithNoButtonHoldsTheBack) {
  auto target = ui::backTarget();
  EXPECT_EQ(target.kind, ui::BackTarget::Kind::kPop);
  EXPECT_EQ(target.screen, navigation->topViewController());
  EXPECT_EQ(navigation->viewControllers().size(), 2U) << "nothing went";

  auto own = std::make_shared<OwnWayBack>();
  navigation->pushViewController(own, false);
  EXPECT_EQ(ui::backTarget().kind, ui::BackTarget::Kind::kScreen);
  EXPECT_EQ(own->backs, 0);

  // Neither a cancel title nor other titles: there is no button the back could press.
  auto alert = std::make_shared<ui::AlertView>("title", "message", clicks, std::nullopt, std::vector<std::string>{});
  alert->show();
  settle();
  target = ui::backTarget();
  EXPECT_EQ(target.kind, ui::BackTarget::Kind::kNowhere) << "an alert with no button has no way back";
  // The overlay tells this kNowhere, where an alert is in the way, from one where the screen
  // itself has no way back.
  EXPECT_NE(target.overlay, nullptr);
  // True means that the command was consumed, not that something moved; the target above is
  // kNowhere all the same.
  EXPECT_TRUE(ui::goBack()) << "it keeps the back from the screen under it";
  EXPECT_EQ(own->backs, 0);
  EXPECT_EQ(navigation->viewControllers().size(), 3U);
}

// A screen presented over the stack goes its own way back; with none it is nowhere to go from.
TEST_F(BackFixture, APresentedScreenIsAskedInsteadOfTheStackUnderIt) {
  auto own = std::make_shared<OwnWayBack>();
  ASSERT_TRUE(navigation->presentViewController(own, false));
  settle();
  EXPECT_EQ(ui::backTarget().kind, ui::BackTarget::Kind::kScreen);
  ASSERT_TRUE(ui::goBack());
  EXPECT_EQ(own->backs, 1);
  EXPECT_EQ(navigation->viewControllers().size(), 2U) << "the stack under it stays";
  // A presented screen that passes is neither dismissed nor popped. Unlike the alert without
  // buttons it does not consume the command either, so goBack returns false.
  own->handles = false;
  EXPECT_EQ(ui::backTarget().kind, ui::BackTarget::Kind::kNowhere);
  EXPECT_FALSE(ui::goBack());
  EXPECT_EQ(navigation->viewControllers().size(), 2U);
}
