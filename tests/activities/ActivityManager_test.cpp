/*
 * Runs an ActivityManager against the environment's scripted activity answers and checks what it
 * keeps, announces and hands to its delegates. Creating a manager already sends a request, so the
 * request counts below start at one. A test sets the answer, asks for a position or an activity
 * id, and waits until the request has arrived and its answer has been handled; only then are the
 * lists and flags settled. Announcements are caught by logs that must exist before the request
 * whose answer they record.
 */
#include "activities/ActivityManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ActivityTestEnvironment.h"
#include "platform/RunLoop.h"
#include "platform/ui/Button.h"
#include "roomkit/NewbieTasks.h"
#include "roomkit/RoomNotifications.h"
#include "screens/AsyncImageView.h"
#include "support/NotificationLog.h"

namespace {

using nlohmann::ordered_json;

// Watching all of these lets a comparison of the logged names also catch an announcement that
// should not have come.
const std::vector<std::string> kAnnouncements = {QVActivityShowActivityViewNotificationName,
                                                 QVActivityDisMissActivityViewNotificationName,
                                                 thirdLoginShowTaskNotification,
                                                 showReceiveButtonNotification,
                                                 TaskReveiceLiteralNotification,
                                                 getactivityDataFailedNotification,
                                                 QVActivityLoadDataFailedNotificationName};

// Googletest builds a new fixture for each test, so request counts and scripted answers do not
// carry over.
struct ActivityManagerTest : ::testing::Test {
  ActivityTestEnvironment env;

  // A manager whose creation request has been answered.
  std::shared_ptr<ActivityManager> answeredManager() {
    // The log is opened before the manager is made, so the answer cannot slip past it. A success
    // ends the wait with the first name and a failure with the second, which lets the retry test
    // use this helper too.
    testsupport::NotificationLog log({showReceiveButtonNotification, getactivityDataFailedNotification});
    auto manager = ActivityManager::make();
    // EXPECT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(env.waitFor([&] { return !log.names().empty(); }));
    return manager;
  }
  // Asks for `position` and waits for its answer.
  void ask(ActivityManager& manager, const std::string& position) {
    // Taken before asking, so the wait needs a new request. The count alone would not do: it rises
    // when the request arrives, before the answer has been handled and the in-flight mark cleared.
    const size_t before = env.activityRequests();
    manager.dealActivityDataRequestType(0, position);
    ASSERT_TRUE(env.waitFor([&] { return env.activityRequests() > before && !manager.isRequesting(); }));
  }
};

TEST_F(ActivityManagerTest, TwoFilterCallsBeforeTheAnswerSendOneRequestAndTheFirstFilterHolds) {
  // Activity 11 matches the first filter and activity 3 the second, so the one item left in the
  // list tells which filter was applied.
  env.setActivities(ordered_json::array(
      {activityJson("index", "11", "1", "http://p/a.png"), activityJson("room", "3", "1", "http://p/r.png")}));
  auto manager = answeredManager();  // the creation request, answered
  manager->dealActivityDataRequestType(0, "index");
  manager->dealActivityDataRequestTypeUseActivityId(1, "3");  // dropped: the first is unanswered
  ASSERT_TRUE(env.waitFor([&] { return env.activityRequests() == 2 && !manager->isRequesting(); }));
  // Lets a second request that was merely delayed come out before the count is checked again: one
  // from creation, one from the first filter.
  env.loop.runUntilIdle();
  EXPECT_EQ(env.activityRequests(), 2u);
  ASSERT_EQ(manager->bannerDataArray().size(), 1u);
  EXPECT_EQ(manager->bannerDataArray()[0].activityId, "11");

  // Answered: the next filter request is accepted.
  manager->dealActivityDataRequestTypeUseActivityId(1, "3");
  // The third request is the repeated call by id. It finds the room's activity, although the
  // filter before it was for the index.
  ASSERT_TRUE(env.waitFor([&] { return env.activityRequests() == 3 && !manager->isRequesting(); }));
  ASSERT_EQ(manager->bannerDataArray().size(), 1u);
  EXPECT_EQ(manager->bannerDataArray()[0].activityPosition, "room");
}

TEST_F(ActivityManagerTest, AnAnswerIsFilteredByPositionAndQualificationAndAnnouncedInOrder) {
  struct Case {
    const char* name;
    ordered_json list;
    std::vector<std::string> passing;  // activity ids
  };
  // In the first list, activity 2 is at another position and activity 3 is not qualified, which
  // leaves 1 and 4.
  const std::vector<Case> cases = {
      {"qualified ones in server order",
       ordered_json::array({activityJson("index", "1", "1", "u1"), activityJson("room", "2", "1", "u2"),
                            activityJson("index", "3", "0", "u3"), activityJson("index", "4", "1", "u4")}),
       {"1", "4"}},
      {"only unqualified", ordered_json::array({activityJson("index", "5", "0", "u5")}), {}},
      {"none at the position", ordered_json::array({activityJson("room", "6", "1", "u6")}), {}},
      {"an empty list", ordered_json::array(), {}},
  };
  // One manager goes through all cases, so the later empty results also show that an answer
  // replaces the list of the one before.
  auto manager = answeredManager();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.setActivities(c.list);
    testsupport::NotificationLog log(kAnnouncements);
    ask(*manager, "index");
    std::vector<std::string> ids;
    for (const auto& item : manager->bannerDataArray()) ids.push_back(item.activityId);
    EXPECT_EQ(ids, c.passing);
    EXPECT_EQ(manager->bannerImageArray().size(), c.passing.size());
    const std::string shown =
        c.passing.empty() ? QVActivityDisMissActivityViewNotificationName : QVActivityShowActivityViewNotificationName;
    // Compared as a whole, so order and number both count: show or dismiss comes first, then the
    // two task announcements, even when nothing passed.
    EXPECT_EQ(log.names(),
              (std::vector<std::string>{shown, showReceiveButtonNotification, TaskReveiceLiteralNotification}));
    EXPECT_EQ(manager->getActivityViewWithFrame({0, 0, 320, 124}, "index") != nullptr, !c.passing.empty());
  }
}

TEST_F(ActivityManagerTest, BeforeAnyFilterNothingPasses) {
  env.setActivities(ordered_json::array({activityJson("index", "1", "1", "u1")}));
  // Opened before the manager, whose creation sends the request watched here.
  testsupport::NotificationLog log(kAnnouncements);
  auto manager = ActivityManager::make();
  ASSERT_TRUE(env.waitForActivityRequests(1));
  // The request reaching the server is not enough: the list and the dismissal are checked only
  // once the answer has been announced.
  ASSERT_TRUE(env.waitFor([&] { return log.count(showReceiveButtonNotification) == 1; }));
  // The activity is qualified and at the index, yet it stays out because no position or id has
  // been asked for.
  EXPECT_TRUE(manager->bannerDataArray().empty());
  EXPECT_EQ(log.count(QVActivityDisMissActivityViewNotificationName), 1u);
}

TEST_F(ActivityManagerTest, ThreeFailuresRetryTwiceOneSecondApartThenGiveUpAndALaterFailureCountsFromZero) {
  // Has to come before the manager is made: the creation request is the first of the three
  // failures.
  env.failActivities();
  testsupport::NotificationLog log(kAnnouncements);
  auto manager = answeredManager();
  // Raised after the first failure, so that its fall below shows what giving up does.
  manager->setIsMeetTaskConditions(true);
  ASSERT_EQ(log.count(getactivityDataFailedNotification), 1u);
  // Moves the loop's clock in two steps: at 0.9 seconds the count must still be the old one, at
  // 1.0 the retry must arrive. It then waits for the failure to be announced as well, so the next
  // second is not counted from too early.
  const auto retryAfterOneSecond = [&](size_t requests, const std::function<bool()>& answered) {
    env.loop.advance(platform::seconds(0.9));
    env.loop.runUntilIdle();
    EXPECT_EQ(env.activityRequests(), requests - 1) << "no retry before a second has passed";
    env.loop.advance(platform::seconds(0.1));
    ASSERT_TRUE(env.waitFor([&] { return env.activityRequests() == requests && answered(); }));
  };
  retryAfterOneSecond(2, [&] { return log.count(getactivityDataFailedNotification) == 2; });
  retryAfterOneSecond(3, [&] { return log.count(QVActivityLoadDataFailedNotificationName) == 1; });
  // The third failure is announced under the give-up name instead, so this count stays at two and
  // the retry count returns to zero.
  EXPECT_EQ(log.count(getactivityDataFailedNotification), 2u);
  EXPECT_FALSE(manager->isMeetTaskConditions());
  EXPECT_EQ(manager->connectRetryCount(), 0);
  env.loop.advance(platform::seconds(10));
  env.loop.runUntilIdle();
  EXPECT_EQ(env.activityRequests(), 3u) << "nothing is retried after the give-up";

  manager->dealActivityDataRequestType(0, "index");
  // Three, as the give-up did not add to this count. The new failure is the first of its own
  // series, which the retry count of 1 confirms.
  ASSERT_TRUE(env.waitFor([&] { return log.count(getactivityDataFailedNotification) == 3; }));
  EXPECT_EQ(manager->connectRetryCount(), 1);
  EXPECT_FALSE(manager->isRequesting()) << "a failure clears the in-flight mark";
}

TEST_F(ActivityManagerTest, TheNewbieActivityRaisesTheTaskFlagsAndARoomAnswerLeavesThemAlone) {
  // Activity 3 with two more arguments set to 1; the answer for the index raises all three flags.
  env.setActivities(ordered_json::array({activityJson("index", "3", "1", "u3", "1", "1")}));
  auto manager = answeredManager();
  ask(*manager, "index");
  EXPECT_TRUE(manager->isMeetTaskConditions());
  EXPECT_TRUE(manager->isShowUserTaskEnter());
  EXPECT_TRUE(manager->isNotReceive());

  // With a user logged in and the third-party mark set, the announcement is due, so the zero after
  // the room's answer is the position's doing.
  UserManager::shareUserManager().setIsLogin(true);
  manager->setIsThirdLogin(true);
  // This list serves both following requests. Neither brings back activity 3, so only the position
  // asked for makes the difference.
  env.setActivities(ordered_json::array({activityJson("room", "8", "1", "r8")}));
  {
    testsupport::NotificationLog log(kAnnouncements);
    ask(*manager, "room");
    EXPECT_TRUE(manager->isMeetTaskConditions());
    EXPECT_TRUE(manager->isThirdLogin());
    EXPECT_EQ(log.count(thirdLoginShowTaskNotification), 0u);
  }
  // The next answer of another position without the activity: conditions down, the two
  // display flags stay up, the third-party login is told once.
  testsupport::NotificationLog log(kAnnouncements);
  ask(*manager, "index");
  EXPECT_FALSE(manager->isMeetTaskConditions());
  EXPECT_TRUE(manager->isShowUserTaskEnter());
  EXPECT_TRUE(manager->isNotReceive());
  // The mark is taken down with the announcement, so the same login is not told again.
  EXPECT_FALSE(manager->isThirdLogin());
  EXPECT_EQ(log.count(thirdLoginShowTaskNotification), 1u);
}

TEST_F(ActivityManagerTest, AThirdPartyLoginIsNotToldWhileTheUserIsAGuest) {
  auto manager = answeredManager();
  manager->setIsThirdLogin(true);
  testsupport::NotificationLog log(kAnnouncements);
  ask(*manager, "index");
  // Nothing here logs a user in. The mark stays up instead of being used up by an answer that
  // could not tell it.
  EXPECT_TRUE(manager->isThirdLogin());
  EXPECT_EQ(log.count(thirdLoginShowTaskNotification), 0u);
}

// Records which prompt the room was asked to show.
struct RecordingRoom : QVActivityManager_RoomAlertDelegate {
  // The numbers match rechargeAlertViewType: 2 and 3 are the prompts that name a shortfall, and
  // the odd ones have a picture.
  std::vector<int> kinds;
  void rechargeNormalNoImageAlertView() override { kinds.push_back(0); }
  void rechargeNormalWithImageAlertView() override { kinds.push_back(1); }
  void rechargeAlertViewTypeLimitNoImageAlertView() override { kinds.push_back(2); }
  void rechargeAlertViewTypeLimitWithImageAlertView() override { kinds.push_back(3); }
};

TEST_F(ActivityManagerTest, ThePromptKindFollowsTheShortfallAndTheRoomsFirstRechargeActivity) {
  struct Case {
    std::optional<std::string> price;
    std::optional<std::string> balance;
    bool roomActivity;
    int kind;
    // Set only when the prompt names an amount, as in kinds 2 and 3.
    std::optional<std::string> need;
    std::string label;
  };
  const std::string noMoney = "客官抱歉,您的钱财不足,请充值...";
  // The need is price minus balance. 6500 - 400 = 6100 and 6000 - 0 = 6000 are named in the
  // prompt, while 6000 - 1 = 5999 gets the plain one. The room's activity adds the picture, and so
  // one to the kind. A missing balance is not read as zero: 6500 would otherwise be a need above
  // the 6100 that gives kind 3.
  const std::vector<Case> cases = {
      {"6500", "400", false, 2, "6100", "只需要再充6100Kuv币，就赠送成功啦~"},
      {"6500", "400", true, 3, "6100", "只需要再充6100Kuv币，就赠送成功啦~"},
      {"6000", "1", false, 0, std::nullopt, noMoney},
      {"6000", "1", true, 1, std::nullopt, noMoney},
      {"6000", "0", false, 2, "6000", "只需要再充6000Kuv币，就赠送成功啦~"},
      {std::nullopt, "400", false, 0, std::nullopt, noMoney},
      {"6500", std::nullopt, true, 1, std::nullopt, noMoney},
      {"many", "400", false, 0, std::nullopt, noMoney},  // not a number: 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.price.value_or("-") + " / " + c.balance.value_or("-") + (c.roomActivity ? " with room" : ""));
    env.setActivities(c.roomActivity ? ordered_json::array({activityJson("room", "20", "1", "http://p/room.png")})
                                     : ordered_json::array());
    // A new manager for each case, so a price or balance left unset is really missing and not left
    // over from the case before.
    auto manager = answeredManager();
    ask(*manager, "room");
    auto room = std::make_shared<RecordingRoom>();
    manager->setRoomAlertDelegate(room);
    if (c.price) manager->getCurrentGiftCoinsNumer(*c.price);
    if (c.balance) manager->getUserCurrentKuvConis(*c.balance);
    // Comes after the real balance: had it been taken, the first case could not still need 6100.
    manager->getUserCurrentKuvConis("");  // ignored
    manager->controlRoomFirstRechargeAlertType();
    EXPECT_EQ(room->kinds, std::vector<int>{c.kind});
    EXPECT_EQ(manager->rechargeAlertViewType(), c.kind);
    EXPECT_EQ(manager->getUserNeedNumberOfKuvCoinsToSendGift(), c.need);
    EXPECT_EQ(manager->getUserNeedNumberOfKuvCoinsToSendGiftLabelText(), c.label);
  }
}

TEST_F(ActivityManagerTest, TheRoomActivityStaysUntilAnotherIsFoundAndFillsThePicturePrompt) {
  env.setActivities(ordered_json::array({activityJson("room", "20", "1", "http://p/room.png")}));
  auto manager = answeredManager();
  ask(*manager, "room");
  auto room = std::make_shared<RecordingRoom>();
  manager->setRoomAlertDelegate(room);
  manager->controlRoomFirstRechargeAlertType();
  env.setActivities(ordered_json::array());
  ask(*manager, "room");
  // The empty answer does not remove the room's activity, so the picture prompt comes again. It is
  // kind 1 and not 3 because no price or balance was given.
  manager->controlRoomFirstRechargeAlertType();
  EXPECT_EQ(room->kinds, (std::vector<int>{1, 1}));

  const auto content = manager->roomAlertViewContentView();
  EXPECT_EQ(content->frame(), (platform::ui::Rect{0, 0, 280, 125}));
  ASSERT_EQ(content->subviews().size(), 2u);
  // The picture has to be the second subview. The pointer cast gives null for another type, which
  // the ASSERT catches before the frame is read.
  const auto* picture = dynamic_cast<const AsyncImageView*>(content->subviews()[1].get());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->frame(), (platform::ui::Rect{30, 35, 220, 85}));
  EXPECT_EQ(picture->currentUrl(), "http://p/room.png");
}

// Hears the banner's taps and its close button.
struct RecordingBannerOwner : QVActivityManagerDelegate {
  std::vector<std::string> tapped;
  int closed = 0;
  // Keeps the id of the item handed over, which shows whether the tapped picture was matched to
  // the right activity.
  void receiveTapGestureWithItem(const QVActivityItem& item) override { tapped.push_back(item.activityId); }
  void removeBannerViewFromIndexWithDeleteButton() override { ++closed; }
};

TEST_F(ActivityManagerTest, TheBannerShowsOnlyPicturesAndATapHandsOverTheActivityBehindIt) {
  // A has no picture, so the banner's first picture belongs to the second activity in the list.
  env.setActivities(
      ordered_json::array({activityJson("index", "A", "1", ""), activityJson("index", "B", "1", "http://p/b.png"),
                           activityJson("index", "C", "1", "http://p/c.png")}));
  auto manager = answeredManager();
  ask(*manager, "index");
  auto owner = std::make_shared<RecordingBannerOwner>();
  manager->setDelegate(owner);
  // Read before a banner is built, so it is null; asking for the view is what creates the banner.
  const auto first = manager->activityBannerScrollView();
  auto banner =
      std::dynamic_pointer_cast<HYCycleScrollView>(manager->getActivityViewWithFrame({0, 0, 320, 124}, "index"));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->totalPage(), 2);
  EXPECT_EQ(banner->currentImagesArray()[1], "http://p/b.png");
  // Taps the first picture. Used directly as an index into all activities, its position 0 would
  // give A; the expected B shows that the ones without a picture are skipped.
  banner->handleTap();
  manager->didSelectImageView(5);  // outside the list: nothing
  EXPECT_EQ(owner->tapped, std::vector<std::string>{"B"});
  EXPECT_EQ(first, nullptr);

  // A second banner replaces the first, which no longer reports taps.
  auto second = manager->getActivityViewWithFrame({0, 0, 320, 124}, "index");
  // The test still holds the replaced banner and can tap it. The list of taps must not grow.
  banner->handleTap();
  EXPECT_EQ(owner->tapped, std::vector<std::string>{"B"});
  EXPECT_EQ(manager->activityBannerScrollView(), second);
}

TEST_F(ActivityManagerTest, AClosedBannerIsNotAnnouncedAgainWhenTheIndexSaysSo) {
  env.setActivities(ordered_json::array({activityJson("index", "1", "1", "http://p/1.png")}));
  auto manager = answeredManager();
  // Not enough on its own: the first answer below is still announced, as the banner has not been
  // closed yet.
  manager->setIsIndexbannerViewShowAgain(false);
  auto owner = std::make_shared<RecordingBannerOwner>();
  manager->setDelegate(owner);
  auto holder = std::make_shared<platform::ui::View>(platform::ui::Rect{0, 0, 320, 124});
  manager->addDeleteButtonInView(holder);
  ASSERT_EQ(holder->subviews().size(), 1u);
  auto button = std::dynamic_pointer_cast<platform::ui::Button>(holder->subviews()[0]);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->frame(), (platform::ui::Rect{279, 52.5, 45, 45}));
  {
    testsupport::NotificationLog log(kAnnouncements);
    ask(*manager, "index");
    EXPECT_EQ(log.count(QVActivityShowActivityViewNotificationName), 1u);
  }
  // Closing tells the owner and marks the banner as shown. Together with the setting above, that
  // silences the next answer.
  button->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
  EXPECT_EQ(owner->closed, 1);
  EXPECT_TRUE(manager->isIndexBannerEverShowed());
  testsupport::NotificationLog log(kAnnouncements);
  // Waits for the full answer, with the same activity still in the list, so the zeros below do not
  // come from checking too early. Neither showing nor dismissing is announced.
  ask(*manager, "index");
  EXPECT_EQ(log.count(QVActivityShowActivityViewNotificationName), 0u);
  EXPECT_EQ(log.count(QVActivityDisMissActivityViewNotificationName), 0u);
}

}  // namespace
