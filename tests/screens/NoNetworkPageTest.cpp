/*
 * Checks that NoNetworkPage::checkNetState puts a page over the content while the network is
 * unreachable and takes it away once it is back. The fixture sets the faked network status, and
 * each check() compares that status with the views in the host. While the page is up the content
 * takes no touches, and its button runs the callback given to the check.
 */
#include <gtest/gtest.h>

#include "platform/FakeReachability.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchSimulator.h"
#include "screens/NoNetworkPage.h"
#include "screens/ScreensTestEnvironment.h"

namespace ui = platform::ui;

namespace {

struct NoNetworkFixture : ::testing::Test {
  ScreensTestEnvironment env;
  // Every test starts offline; going online takes an explicit setStatus.
  platform::FakeReachability reachability{platform::NetworkStatus::NotReachable};
  std::shared_ptr<ui::View> host = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  std::shared_ptr<ui::View> content = std::make_shared<ui::View>(ui::Rect{0, 64, 320, 504});
  int refreshes = 0;

  void SetUp() override {
    env.window->addSubview(host);
    host->addSubview(content);
  }
  void check() {
    NoNetworkPage::checkNetState(*host, content, [this] { ++refreshes; });
  }
  int pages() const {
    int n = 0;
    // Adds 1 for each direct subview with the page's tag, so a duplicate page would show up as 2.
    for (const auto& v : host->subviews()) n += v->tag() == NoNetworkPage::kTag;
    return n;
  }
};

TEST_F(NoNetworkFixture, OfflineTwoChecksGiveOnePageOverTheContent) {
  check();
  check();
  EXPECT_EQ(pages(), 1);
  const auto page = host->viewWithTag(NoNetworkPage::kTag);
  EXPECT_EQ(page->frame().size, NoNetworkPage::kSize);
  EXPECT_EQ(page->center(), content->center());
  EXPECT_EQ(host->subviews().back(), page);
  EXPECT_FALSE(content->isUserInteractionEnabled());

  reachability.setStatus(platform::NetworkStatus::ReachableViaWiFi);
  check();
  EXPECT_EQ(pages(), 0);
  EXPECT_TRUE(content->isUserInteractionEnabled());
}

TEST_F(NoNetworkFixture, TheRefreshButtonCanBePressedAlthoughItStandsBelowThePage) {
  check();
  const auto page = host->viewWithTag(NoNetworkPage::kTag);
  std::shared_ptr<ui::Button> button;
  for (const auto& v : page->subviews()) {
    if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) button = b;
  }
  ASSERT_TRUE(button);
  EXPECT_EQ(button->title(ui::ControlStateNormal), "点击刷新");
  // Its centre is 62 pt below the text's bottom (145 + 20): past the page's 206 pt.
  EXPECT_EQ(button->center().y, 227);
  // The touch lands at y 227 while the page ends at 206, so the page has to accept touches outside
  // its own bounds.
  ASSERT_TRUE(ui::TouchSimulator::tapView(button));
  EXPECT_EQ(refreshes, 1);
}

}  // namespace
