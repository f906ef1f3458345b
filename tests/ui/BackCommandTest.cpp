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
  bool handleBack() override {
    ++backs;
    return handles;
  }
};

struct BackFixture : ::testing::Test {
  UiTestEnvironment env;
  std::shared_ptr<ui::NavigationController> navigation = std::make_shared<ui::NavigationController>();
  std::shared_ptr<Clicks> clicks = std::make_shared<Clicks>();
  BackFixture() {
    env.window->setRootViewController(navigation);
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
    navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  }
  void settle() { env.loop.advance(std::chrono::seconds(1)); }
};

}  // namespace

TEST_F(BackFixture, AnAlertGoesByItsCancelButtonBeforeTheScreenUnderIt) {
  struct Case {
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    int pressed;
  };
  for (const Case& c : {Case{"取消", {"好"}, 0}, Case{std::nullopt, {"好", "再看看"}, 0}, Case{"关闭", {}, 0}}) {
    clicks->alert.clear();
    auto alert = std::make_shared<ui::AlertView>("title", "message", clicks, c.cancel, c.others);
    alert->show();
    settle();
    ASSERT_TRUE(ui::goBack());
    settle();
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
  EXPECT_EQ(clicks->sheet, std::vector<int>{sheet->cancelButtonIndex()});
  EXPECT_EQ(navigation->viewControllers().size(), 2U);
}

TEST_F(BackFixture, TheTopScreenGoesItsOwnWayOrIsPoppedAndTheRootStays) {
  auto own = std::make_shared<OwnWayBack>();
  navigation->pushViewController(own, false);
  ASSERT_TRUE(ui::goBack());
  EXPECT_EQ(own->backs, 1);
  EXPECT_EQ(navigation->viewControllers().size(), 3U) << "the screen's own way back ran instead of a pop";
  own->handles = false;
  ASSERT_TRUE(ui::goBack());
  settle();
  EXPECT_EQ(navigation->viewControllers().size(), 2U) << "nothing of its own: popped";
  ASSERT_TRUE(ui::goBack());
  settle();
  EXPECT_EQ(navigation->viewControllers().size(), 1U);
  EXPECT_FALSE(ui::goBack()) << "the root screen has nowhere to go";
  EXPECT_EQ(navigation->viewControllers().size(), 1U);
}
