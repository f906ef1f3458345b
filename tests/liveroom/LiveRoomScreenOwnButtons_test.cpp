// The room screen's own buttons, tapped as a user taps them: the bottom bar's talk and gift
// buttons on the audience and "more" tabs, and the gift button of the performer panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LiveRoomScreenFixture.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchSimulator.h"
#include "screens/QVSlideSwitchView.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/CqsSessionManager.h"

namespace livetest {
namespace {

namespace ui = platform::ui;
using S = QVLiveRoomViewController;

class LiveRoomScreenOwnButtons : public LiveRoomScreenTest {
 protected:
  void SetUp() override {
    LiveRoomScreenTest::SetUp();
    platform::Analytics::shared().clear();
  }

  // Enters the room and lets it load (its waiting overlay covers the screen until then), with a
  // performer on the first microphone.
  void enterLoaded() {
    enter();
    platform::NotificationCenter::defaultCenter().post(
        CqsSessionManagerRoomInfoGotNotification, nullptr,
        {{CqsSessionManagerRoomInfoGotNotificationItemKey, room("12345")}});
    ASSERT_TRUE(services->session());
    services->session()->mics = {mic(0, "880001")};
    services->session()->loginSucceeds();
    platform::NotificationCenter::defaultCenter().post(kUserListOnMicChangedNotification);
    loop.advance(platform::seconds(1.5));
  }

  [[nodiscard]] std::shared_ptr<ui::View> bar() const { return screen->viewBottomControlBackground(); }
  // The bar's talk button: the one without a tag.
  [[nodiscard]] std::shared_ptr<ui::Button> talkButton() const {
    for (const auto& v : bar()->subviews()) {
      if (auto b = std::dynamic_pointer_cast<ui::Button>(v); b && b->tag() == 0) return b;
    }
    return nullptr;
  }
  [[nodiscard]] std::shared_ptr<ui::Button> barGiftButton() const {
    return std::dynamic_pointer_cast<ui::Button>(bar()->viewWithTag(S::kBottomGiftButtonTag));
  }
  [[nodiscard]] std::shared_ptr<PlaceholderGiftPanel> giftPanel() const {
    return std::dynamic_pointer_cast<PlaceholderGiftPanel>(screen->giftViewController());
  }
  // Taps the middle of `view` through the window, so whatever lies over it gets the touch.
  void tap(const std::shared_ptr<ui::View>& view) {
    ASSERT_TRUE(view);
    ASSERT_TRUE(ui::TouchSimulator::tapView(view));
    loop.advance(platform::seconds(0.5));
  }
};

TEST_F(LiveRoomScreenOwnButtons, TheBottomBarShowsBelowTheStripOnTheAudienceAndMoreTabsOnly) {
  enter();
  ASSERT_TRUE(bar());
  ASSERT_TRUE(talkButton());
  ASSERT_TRUE(barGiftButton());
  const struct {
    int tab;
    bool shown;
  } cases[] = {{2, true}, {0, false}, {3, true}, {1, false}};
  for (const auto& c : cases) {
    screen->tabSelectedWithIndex(c.tab);
    EXPECT_EQ(!bar()->isHidden(), c.shown) << "tab " << c.tab;
    if (!c.shown) continue;
    // The strip ends where the bar starts, and the bar ends at the bottom of the chat area.
    const auto chatArea = screen->viewChatBackground();
    const auto& views = chatArea->subviews();
    const auto found = std::find_if(views.begin(), views.end(),
                                    [](const auto& v) { return std::dynamic_pointer_cast<QVSlideSwitchView>(v); });
    ASSERT_NE(found, views.end());
    EXPECT_EQ((*found)->frame().maxY(), bar()->frame().y()) << "tab " << c.tab;
    EXPECT_EQ(bar()->frame().maxY(), chatArea->bounds().height()) << "tab " << c.tab;
    EXPECT_EQ(views.back(), bar()) << "tab " << c.tab;  // nothing drawn over it
  }
}

TEST_F(LiveRoomScreenOwnButtons, TheBarsTalkButtonOpensTheChatPanelForTyping) {
  screenServices->loggedIn = true;
  enterLoaded();
  screen->tabSelectedWithIndex(2);
  ASSERT_TRUE(chatPanel());
  chatPanel()->calls.clear();
  tap(talkButton());
  EXPECT_TRUE(screen->isShowingChatView());
  EXPECT_EQ(chatPanel()->count("switchDisplayType(4)"), 1u);
  EXPECT_EQ(eventLabels("sendMsg"), std::vector<std::string>{"底部按钮"});
}

TEST_F(LiveRoomScreenOwnButtons, AGuestTappingTheTalkButtonIsAskedToLogIn) {
  enterLoaded();
  screen->tabSelectedWithIndex(3);
  tap(talkButton());
  EXPECT_FALSE(screen->isShowingChatView());
  EXPECT_TRUE(alertWithTag(S::kLoginAlert));
  EXPECT_EQ(eventLabels("sendMsg"), std::vector<std::string>{"底部按钮"});
}

TEST_F(LiveRoomScreenOwnButtons, TheBarsGiftButtonOpensTheGiftPanelAndClosesIt) {
  enterLoaded();
  screen->tabSelectedWithIndex(3);
  tap(barGiftButton());
  const auto panel = giftPanel();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(screen->isShowingGiftView());
  EXPECT_EQ(panel->view()->superview(), screen->viewMainBackground());
  EXPECT_EQ(panel->count("setControllerType(1)"), 1u);
  EXPECT_EQ(panel->count("animationContentViewWithVisibility(1)"), 1u);
  EXPECT_EQ(eventLabels("sendGift"), std::vector<std::string>{"底部按钮"});
  // The open panel covers the bar; its own hide button and the bar's button alike toggle it.
  barGiftButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_FALSE(screen->isShowingGiftView());
  EXPECT_EQ(panel->count("animationContentViewWithVisibility(0)"), 1u);
  EXPECT_EQ(eventLabels("sendGift"), (std::vector<std::string>{"底部按钮", "底部按钮"}));
}

TEST_F(LiveRoomScreenOwnButtons, ThePerformerPanelsGiftButtonOpensTheGiftPanel) {
  enterLoaded();
  if (!screen->isShowingOnMicUserInfoPannel()) screen->switchUserOnMicInfoPannel();
  loop.advance(platform::seconds(S::kControlAnimationSeconds + 0.01));
  ASSERT_TRUE(screen->isShowingOnMicUserInfoPannel());
  const auto button = screen->viewMediaBackground()->viewWithTag(S::kAnchorGiftButtonTag);
  tap(button);
  ASSERT_TRUE(giftPanel());
  EXPECT_TRUE(screen->isShowingGiftView());
  EXPECT_EQ(eventLabels("sendGift"), std::vector<std::string>{"主播呼出"});
}

}  // namespace
}  // namespace livetest
