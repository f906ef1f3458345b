// The room screen's recharge prompts (the activity manager's four kinds) and the lottery badge.
#include <gtest/gtest.h>

#include <algorithm>

#include "LiveRoomScreenFixture.h"
#include "RoomActivityPlaceholders.h"
#include "liveroom/LiveRoomNotifications.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/CustomAlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "roomkit/RoomActivities.h"
#include "screens/QVSlideSwitchView.h"

namespace livetest {
namespace {

namespace ui = platform::ui;
using S = QVLiveRoomViewController;

// Puts scripted activity and lottery managers behind the shared RoomActivities and keeps a pointer
// to each. A test sets their fields, then triggers the screen by a notification, and the screen's
// answer depends on what the managers say at that moment.
class LiveRoomScreenPromptsTest : public LiveRoomScreenTest {
 protected:
  void SetUp() override {
    // The placeholders are installed before they are looked up, so the pointers kept here are the
    // objects that RoomActivities hands to the screen. A failed cast would leave them null.
    resetRoomActivitiesToPlaceholders();
    LiveRoomScreenTest::SetUp();
    activities = std::dynamic_pointer_cast<PlaceholderActivityManager>(RoomActivities::shared().activityManager);
    lottery = std::dynamic_pointer_cast<testsupport::ScriptedLotteryManager>(RoomActivities::shared().lotteryManager);
  }
  void TearDown() override {
    // The list of visible alerts is shared, so a prompt left open would be counted by the next
    // test. The loop then runs until idle to finish the closing while the screen's fixture is
    // still in place.
    for (const auto& alert : ui::CustomAlertView::visible()) alert->dismiss(false);
    loop.runUntilIdle();
    LiveRoomScreenTest::TearDown();
    resetRoomActivitiesToPlaceholders();
  }

  // A gift failed for lack of coins.
  void insufficientFund() {
    // The screen learns of the failed gift through this notification. Running the loop afterwards
    // lets the prompt appear before the test looks for it.
    platform::NotificationCenter::defaultCenter().post(QVLiveInsufficientFundNotificationName);
    loop.runUntilIdle();
  }
  [[nodiscard]] std::shared_ptr<PlaceholderScreen> pushedScreen() const {
    // Null while the room screen itself is on top, as it is no PlaceholderScreen.
    return std::dynamic_pointer_cast<PlaceholderScreen>(navigation->topViewController());
  }

  std::shared_ptr<PlaceholderActivityManager> activities;
  std::shared_ptr<testsupport::ScriptedLotteryManager> lottery;
};

// ---- Recharge prompts ------------------------------------------------------------------------------

TEST_F(LiveRoomScreenPromptsTest, TheScreenIsTheRoomDelegateAndLoadsTheRoomsActivitiesOnEntry) {
  enter();
  // The manager holds the screen weakly, hence the lock. The cast picks the delegate interface
  // inside the screen, whose address can differ from the screen's own.
  EXPECT_EQ(activities->roomAlertDelegate.lock().get(),
            static_cast<QVActivityManager_RoomAlertDelegate*>(screen.get()));
  EXPECT_EQ(activities->count("dealActivityDataRequestType(0,room)"), 1u);
}

TEST_F(LiveRoomScreenPromptsTest, EachKindShowsItsPromptAndKeepsItsJumpType) {
  struct Case {
    bool largeShortfall;
    bool firstRecharge;
    bool withPicture;
    int32_t jumpType;
  };
  // The two flags act separately: firstRecharge chooses picture or text, and largeShortfall
  // chooses jump type 1 or 0. A large shortfall that is no first recharge, for example, gives a
  // text prompt with jump type 1.
  const Case cases[] = {
      {false, false, false, 0}, {false, true, true, 0}, {true, false, false, 1}, {true, true, true, 1}};
  activities->promptText = "只需要再充6500Kuv币，就赠送成功啦~";
  enter();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "large " << c.largeShortfall << " first " << c.firstRecharge);
    activities->largeShortfall = c.largeShortfall;
    activities->firstRecharge = c.firstRecharge;
    insufficientFund();
    EXPECT_EQ(screen->jumpToRechargeViewControllerType(), c.jumpType);
    EXPECT_EQ(screen->customAlertViewAppear(), c.withPicture);
    const auto text = alertWithTag(S::kRechargeAlert);
    const auto pictures = ui::CustomAlertView::visible();
    if (c.withPicture) {
      EXPECT_FALSE(text);
      ASSERT_EQ(pictures.size(), 1u);
      const auto& alert = *pictures.front();
      EXPECT_EQ(alert.numberOfButtons(), 2);
      EXPECT_EQ(alert.buttonTitleAtIndex(alert.cancelButtonIndex()), "稍后再说");
      EXPECT_EQ(alert.buttonTitleAtIndex(1), "立即充值");
      EXPECT_EQ(alert.buttonTypeAtIndex(1), 1);
      ASSERT_TRUE(alert.contentView());
      EXPECT_EQ(alert.contentView()->frame().width(), 280);
      EXPECT_EQ(alert.contentView()->frame().height(), 125);
      // Each round closes its own prompt. A picture prompt left open would keep the next picture
      // from appearing, and its case would then check the old one.
      pictures.front()->pressButton(alert.cancelButtonIndex());
    } else {
      EXPECT_TRUE(pictures.empty());
      ASSERT_TRUE(text);
      EXPECT_EQ(text->titleLabel()->text(), "温馨提示");
      EXPECT_EQ(text->leftButton()->title(ui::ControlStateNormal), "稍后再说");
      EXPECT_EQ(text->rightButton()->title(ui::ControlStateNormal), "立即充值");
      press(text, CommandAlertView::kLeftButtonIndex);
    }
    loop.advance(platform::seconds(1));
    EXPECT_FALSE(screen->customAlertViewAppear());
  }
  // The manager is asked once for each failure, four in all, so the kind is decided anew and not
  // remembered from the round before.
  EXPECT_EQ(activities->count("controlRoomFirstRechargeAlertType"), 4u);
  EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(LiveRoomScreenPromptsTest, TextPromptsRechargeButtonOpensThePageOfItsKind) {
  struct Case {
    bool largeShortfall;
    std::optional<std::string> missingAmount;
    const char* amountShown;  // what the recharge page is opened with
  };
  // A large shortfall opens the page for the missing amount; should the amount be gone by then
  // (it fell under 6000), the plain page opens.
  const Case cases[] = {{false, "6500", ""}, {true, "6500", "6500"}, {true, std::nullopt, ""}};
  // With "0" the button leads to the page labelled "recharge mode", whose third parameter carries
  // the amount checked below.
  screenServices->user.isIAPPage = "0";
  enter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amountShown);
    activities->largeShortfall = c.largeShortfall;
    // The amount reaches the page only when the shortfall is large. The first case sets "6500"
    // with a small shortfall and expects an empty text, as does the large shortfall without an
    // amount.
    activities->missingAmount = c.missingAmount;
    insufficientFund();
    // Cleared after the prompt is up, so the event found below must come from pressing the button.
    platform::Analytics::shared().clear();
    // Pages from earlier rounds are not popped. Comparing with the page on top before the press
    // shows that a new one was opened.
    const auto before = navigation->topViewController();
    press(alertWithTag(S::kRechargeAlert), CommandAlertView::kRightButtonIndex);
    const auto page = pushedScreen();
    ASSERT_TRUE(page);
    EXPECT_NE(page, before);
    EXPECT_EQ(page->label, "recharge mode");
    ASSERT_EQ(page->parameters.size(), 3u);
    EXPECT_EQ(page->parameters[2], c.amountShown);
    const auto records = platform::Analytics::shared().records();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const auto& r) {
      return r.name == "enterEncharge" && r.attributes.count("label") && r.attributes.at("label") == "送礼物不足充值";
    }));
  }
}

TEST_F(LiveRoomScreenPromptsTest, OnePicturePromptAtATimeUntilItIsDismissed) {
  activities->firstRecharge = true;
  enter();
  insufficientFund();
  insufficientFund();
  EXPECT_EQ(ui::CustomAlertView::visible().size(), 1u);
  // Kind 3 does not add a second one either.
  activities->largeShortfall = true;
  insufficientFund();
  EXPECT_EQ(ui::CustomAlertView::visible().size(), 1u);
  // "稍后再说" closes it; the next failure shows one again.
  ui::CustomAlertView::visible().front()->pressButton(0);
  // Closing takes time. Only after it has finished does the flag go back to false, and the next
  // failure can then show a prompt again.
  loop.advance(platform::seconds(1));
  EXPECT_TRUE(ui::CustomAlertView::visible().empty());
  EXPECT_FALSE(screen->customAlertViewAppear());
  insufficientFund();
  EXPECT_EQ(ui::CustomAlertView::visible().size(), 1u);
  EXPECT_TRUE(screen->customAlertViewAppear());
}

TEST_F(LiveRoomScreenPromptsTest, PicturePromptsRechargeButtonOpensThePageOfItsKindAndCloses) {
  const struct {
    bool largeShortfall;
    const char* amountShown;
  } cases[] = {{false, ""}, {true, "7000"}};
  screenServices->user.isIAPPage = "0";
  activities->firstRecharge = true;
  // The amount is set for both rounds, yet the small shortfall expects an empty text: the kind of
  // prompt decides whether it is passed on.
  activities->missingAmount = "7000";
  enter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amountShown);
    activities->largeShortfall = c.largeShortfall;
    // In the second round the first recharge page still covers the room screen, and the failure
    // must bring up a prompt all the same. The page opened then is told from the old one by its
    // amount, "7000" instead of an empty text.
    insufficientFund();
    ASSERT_EQ(ui::CustomAlertView::visible().size(), 1u);
    ui::CustomAlertView::visible().front()->pressButton(1);
    loop.advance(platform::seconds(1));
    EXPECT_TRUE(ui::CustomAlertView::visible().empty());
    EXPECT_FALSE(screen->customAlertViewAppear());
    const auto page = pushedScreen();
    ASSERT_TRUE(page);
    ASSERT_EQ(page->parameters.size(), 3u);
    EXPECT_EQ(page->parameters[2], c.amountShown);
  }
}

// ---- Lottery badge ----------------------------------------------------------------------------------

TEST_F(LiveRoomScreenPromptsTest, TheLotteryBadgeIsHiddenAtLoadWhileTheRoomLotteryIsClosed) {
  // Set before entering, because the badge's first state is taken when the screen loads and no
  // notification is posted here. The view must exist even though it is hidden.
  lottery->roomOpen = false;
  enter();
  ASSERT_TRUE(screen->hotImageView());
  EXPECT_TRUE(screen->hotImageView()->isHidden());
}

TEST_F(LiveRoomScreenPromptsTest, TheLotteryBadgeShowsOverTheTabsOnlyWhileTheLotteryIsOpenAndItsBadgeNotCleared) {
  lottery->roomOpen = true;
  lottery->badge = true;
  enter();
  ASSERT_TRUE(screen->hotImageView());
  EXPECT_FALSE(screen->hotImageView()->isHidden());
  EXPECT_TRUE(screen->hotImageView()->image());
  // Over the tab strip, where the "more" tab's title is.
  const auto& siblings = screen->viewChatBackground()->subviews();
  // Later subviews are drawn above earlier ones, so the badge has to come after the tab strip in
  // the list or the strip would cover it.
  EXPECT_GT(std::find(siblings.begin(), siblings.end(), screen->hotImageView()),
            std::find(siblings.begin(), siblings.end(), screen->slideSwitchView()));
  const struct {
    bool roomOpen;
    bool showBadge;
  } cases[] = {{true, false}, {true, true}, {false, true}, {false, false}, {true, true}};
  // The rounds share one screen, so each starts from the state the last one left. Open with a
  // badge comes up twice, once after the badge was cleared and once after both were off, which
  // shows that hiding is not final.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "open " << c.roomOpen << " badge " << c.showBadge);
    lottery->roomOpen = c.roomOpen;
    lottery->badge = c.showBadge;
    // The loop is not run after posting, so the screen has to update the badge within the post
    // itself.
    platform::NotificationCenter::defaultCenter().post(LuckyDrawEntranceBadgeShowStateNotification);
    EXPECT_EQ(screen->hotImageView()->isHidden(), !(c.roomOpen && c.showBadge));
  }
}

}  // namespace
}  // namespace livetest
