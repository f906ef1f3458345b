// The version information page: the guide pages over it, and the page gone with them.
#include <gtest/gtest.h>

#include <memory>

#include "AccountTestEnvironment.h"
#include "account/settings/VersionInfoViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "screens/GuidePages.h"

namespace {

namespace ui = platform::ui;

// Guide pages that leave as the shell's do: their view goes, then the announcement.
struct StandInGuide : ui::ViewController {
  void leave() {
    view()->removeFromSuperview();
    platform::NotificationCenter::defaultCenter().post(GuidePages::kDismissNotification);
  }
};

struct VersionInfo : ::testing::Test {
  AccountTestEnvironment env;
  std::shared_ptr<StandInGuide> guide = std::make_shared<StandInGuide>();

  void SetUp() override {
    GuidePages::shared().make = [this] { return guide; };
  }
  void TearDown() override { GuidePages::shared() = GuidePages{}; }
};

}  // namespace

TEST_F(VersionInfo, TheGuidePagesCoverThePage) {
  const auto screen = VersionInfoViewController::make();
  screen->view();
  // Loaded, the page starts below the status bar.
  EXPECT_DOUBLE_EQ(screen->view()->frame().y(), ui::Application::kStatusBarHeight);
  env.push(screen);
  env.settle();
  ASSERT_EQ(screen->guidanceViewController(), guide);
  EXPECT_EQ(guide->parentViewController(), screen);
  EXPECT_EQ(guide->view()->superview(), screen->view());
  // Pushed, the page fills the stack, and the guide the page.
  EXPECT_EQ(guide->view()->frame(), screen->view()->bounds());
  EXPECT_DOUBLE_EQ(guide->view()->frame().height(), ui::Screen::main().bounds().height());
}

TEST_F(VersionInfo, WhenTheGuideClosesThePageDropsItAndLeavesAtOnce) {
  const auto below = env.top();
  const auto screen = VersionInfoViewController::make();
  env.push(screen);
  env.settle();
  ASSERT_EQ(env.top(), screen);
  guide->leave();
  // Not animated: gone before any time passes.
  EXPECT_EQ(env.top(), below);
  EXPECT_FALSE(screen->guidanceViewController());
  EXPECT_FALSE(guide->parentViewController());
}

TEST_F(VersionInfo, WithoutGuidePagesThePageStaysEmpty) {
  GuidePages::shared() = GuidePages{};
  const auto screen = VersionInfoViewController::make();
  env.push(screen);
  env.settle();
  EXPECT_FALSE(screen->guidanceViewController());
  EXPECT_EQ(env.top(), screen);
}

TEST_F(VersionInfo, AGoneGuidePageHearsNoMoreGuides) {
  std::weak_ptr<VersionInfoViewController> gone;
  {
    const auto screen = VersionInfoViewController::make();
    gone = screen;
    env.push(screen);
    env.settle();
    guide->leave();
    env.settle();
  }
  EXPECT_TRUE(gone.expired());
  // Another guide closing (the main screen's, say) leaves the stack alone.
  const auto other = std::make_shared<ui::ViewController>();
  env.push(other);
  env.settle();
  platform::NotificationCenter::defaultCenter().post(GuidePages::kDismissNotification);
  EXPECT_EQ(env.top(), other);
}
