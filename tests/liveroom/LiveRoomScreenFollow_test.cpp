// The room screen's follow button and its requests, the audience tab's title and the login
// hub's success call.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>

#include "LiveRoomScreenFixture.h"
#include "RoomActivityPlaceholders.h"
#include "dataservice/ResponseItem.h"
#include "liveroom/RoomScreenNotifications.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "roomkit/RoomActivities.h"
#include "screens/QVSlideSwitchView.h"

namespace livetest {
namespace {

namespace ui = platform::ui;
using S = QVLiveRoomViewController;

// The text of the first label under `view`, "" when there is none.
std::string labelTextUnder(const std::shared_ptr<ui::View>& view) {
  // A null view gives "", so toast() can be asked while the room has no bubble yet.
  if (!view) return {};
  // A label ends the search with its own text even when that is empty; its children are not looked
  // at. The caller one level up then sees "" and goes on to the next sibling.
  if (const auto label = std::dynamic_pointer_cast<ui::Label>(view)) return label->text();
  for (const auto& child : view->subviews()) {
    if (auto text = labelTextUnder(child); !text.empty()) return text;
  }
  return {};
}

// Counts what the shared store still holds, whoever recorded it, so a test that wants its own
// events alone clears the store before the step it measures.
size_t eventCount(const std::string& name) {
  size_t count = 0;
  for (const auto& record : platform::Analytics::shared().records()) {
    if (record.kind == platform::Analytics::Record::Kind::Event && record.name == name) ++count;
  }
  return count;
}

// Builds a successful answer around the values. std::any keeps the exact type put into it, so a
// follow state has to be passed as a std::string, not as a bare literal, to arrive as one.
ResponsePtr listResponse(std::vector<std::any> values) {
  auto response = std::make_shared<ResponseItem>();
  response->returnDataArray = std::make_shared<std::vector<std::any>>(std::move(values));
  return response;
}

// An answer for a fail handler. The state decides what the screen offers: 202 brings the red
// diamond alert, 0 just the toast.
ResponsePtr failure(const std::string& errorInfo, int64_t state) {
  auto response = std::make_shared<ResponseItem>();
  response->errorInfo = errorInfo;
  response->state = state;
  return response;
}

class LiveRoomScreenFollowTest : public LiveRoomScreenTest {
 protected:
  void SetUp() override {
    // Runs before the base set-up, so the placeholder makers are in place by the time a test calls
    // enter() and the screen starts building its parts.
    resetRoomActivitiesToPlaceholders();
    LiveRoomScreenTest::SetUp();
  }

  // A logged-in user in a room whose follow state answered `followed` ("0": not followed).
  void enterLoggedIn(const std::string& followState) {
    // The login has to be set before enter(): a guest's entry sends no follow-state request, and
    // there would be nothing to answer below.
    screenServices->loggedIn = true;
    enter();
    const auto* state = screenServices->last("followState");
    // An ASSERT returns from the function it stands in, which is why this helper returns void and
    // hands nothing back to the test.
    ASSERT_TRUE(state);
    // Until this answer the follow button is busy (status 2). "0" makes the next press follow the
    // room, "1" makes it unfollow.
    state->ok(listResponse({followState}));
  }
  // Null when the tab is not the placeholder kind; the cast is repeated on each call, so it
  // follows the screen's present tab.
  [[nodiscard]] std::shared_ptr<PlaceholderRoomInfoTab> audienceTab() const {
    return std::dynamic_pointer_cast<PlaceholderRoomInfoTab>(screen->roomInfoLiteViewController());
  }
  [[nodiscard]] std::string toast() const { return labelTextUnder(screen->textAlertView()); }
  [[nodiscard]] std::string lastAudienceButtonState() const {
    // The placeholder writes its calls down as text with their arguments, oldest first. Searching
    // from the back finds the state the tab was given last, whatever other calls came in between.
    const auto& calls = audienceTab()->calls;
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
      // rfind with position 0 can match at the very start alone, so this is a "starts with" test.
      // The whole entry is returned, argument included, for instance
      // "loadCollectionBtnStateWithType(2)".
      if (it->rfind("loadCollectionBtnStateWithType", 0) == 0) return *it;
    }
    return {};
  }
};

// ---- Follow and unfollow --------------------------------------------------------------------------

TEST_F(LiveRoomScreenFollowTest, FollowButtonSendsTheRequestTheFollowStateCallsForAndShowsItsAnswer) {
  // The two numbers run opposite ways: a followed room has button 1 and roomFollowedStatus 0, an
  // unfollowed one has button 0 and roomFollowedStatus 1. A failed request must bring both back to
  // what they were before the press.
  struct Case {
    const char* name;
    std::string followState;  // the status answer: "0" not followed
    bool succeeds;
    const char* request;
    int32_t button;    // follow button after the answer
    int32_t followed;  // roomFollowedStatus after the answer
    const char* toast;
  };
  const Case cases[] = {
      {"follow succeeds", "0", true, "follow", 1, 0, "关注房间成功，快去‘我关注的’查看吧~"},
      {"follow fails", "0", false, "follow", 0, 1, "关注失败"},
      {"unfollow succeeds", "1", true, "unfollow", 0, 1, "您已成功取消关注该房间!"},
      {"unfollow fails", "1", false, "unfollow", 1, 0, "取消关注房间失败了，再试一次吧!"},
  };
  screenServices->loggedIn = true;
  enter();
  ASSERT_TRUE(screenServices->last("followState"));
  // A copy: the list of requests grows below.
  const auto state = *screenServices->last("followState");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaying the entry's answer puts the screen into the case's starting state, so no row
    // depends on how the row before it ended. For row three, "1" makes the press send "unfollow"
    // although row two ended unfollowed.
    state.ok(listResponse({c.followState}));
    // The list also holds the entry's own requests, so the press is measured as growth by exactly
    // one rather than by a total.
    const size_t before = screenServices->requests.size();
    screen->onClickedRoomFollowButton();
    // Busy while the request runs, and the audience tab's button with it.
    EXPECT_EQ(screen->roomButtonStatus(), 2);
    EXPECT_EQ(lastAudienceButtonState(), "loadCollectionBtnStateWithType(2)");
    ASSERT_EQ(screenServices->requests.size(), before + 1);
    // Taken by value, so the handlers stay usable even if answering adds to the vector and moves
    // its elements.
    const auto request = screenServices->requests.back();
    EXPECT_EQ(request.kind, c.request);
    EXPECT_EQ(request.key, "12345");
    if (c.succeeds) {
      request.ok(std::make_shared<ResponseItem>());
    } else {
      // Both failing rows get the same error text. The unfollow row expects a different sentence
      // in its toast, which shows that the error text is not what is displayed there.
      request.fail(failure("关注失败", 0));
    }
    EXPECT_EQ(screen->roomButtonStatus(), c.button);
    EXPECT_EQ(screen->roomFollowedStatus(), c.followed);
    EXPECT_EQ(toast(), c.toast);
    EXPECT_EQ(lastAudienceButtonState(), "loadCollectionBtnStateWithType(" + std::to_string(c.button) + ")");
    // A plain failure has state 0 and must not offer red diamonds; this also holds for the
    // successful rows.
    EXPECT_FALSE(alertWithTag(S::kRedDiamondAlert));
  }
}

// Both states of the button are drawn as their rounded pictures alone (no square behind them),
// and the button lies inside the screen.
TEST_F(LiveRoomScreenFollowTest, TheFollowButtonIsDrawnAsItsPillInsideTheScreen) {
  enterLoggedIn("0");
  const auto button = screen->followRoomButton();
  ASSERT_TRUE(button);
  for (const int32_t status : {0, 1}) {
    SCOPED_TRACE(status);
    // Sets the display directly, without a request, so that both pictures can be drawn in one
    // test.
    screen->loadRoomFollowButtonDisplayWithStatus(status);
    ASSERT_FALSE(button->isHidden());
    // The bounds are in the button's own space, where they would tell nothing about its place;
    // they are converted before being compared with the screen's edges.
    const ui::Rect shown = button->convertRectTo(button->bounds(), nullptr);
    const ui::Rect screenBounds = ui::Screen::main().bounds();
    EXPECT_GE(shown.minX(), screenBounds.minX());
    EXPECT_LE(shown.maxX(), screenBounds.maxX());
    // Drawn at scale 2, so pixel positions are twice the points: a button 50 points wide would
    // have columns 0 to 99, and `right` would be 99.
    const auto picture = ui::renderView(*button, 2);
    ASSERT_TRUE(picture);
    // The pill's rounded corners leave the button's corners see-through.
    const int right = int(button->bounds().width() * 2) - 1;
    const int bottom = int(button->bounds().height() * 2) - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{right, 0}, std::pair{0, bottom}, std::pair{right, bottom}}) {
      EXPECT_LT(picture->pixelAt(x, y).a, 0.1) << x << "," << y;
    }
    // Its middle is the picture.
    EXPECT_GT(picture->pixelAt(right / 2, 2).a, 0.9);
  }
}

// The second press has to go by the state the first answer left (button 1), not by the "0" that
// the entry's request brought. The unfollow is only checked as sent and stays unanswered.
TEST_F(LiveRoomScreenFollowTest, FollowingTwiceUnfollowsTheSecondTime) {
  enterLoggedIn("0");
  screen->onClickedRoomFollowButton();
  screenServices->requests.back().ok(std::make_shared<ResponseItem>());
  screen->onClickedRoomFollowButton();
  EXPECT_EQ(screenServices->requests.back().kind, "unfollow");
}

TEST_F(LiveRoomScreenFollowTest, AFollowRefusedWithState202OffersRedDiamondsWhoseRightButtonOpensTheVipCentre) {
  enterLoggedIn("0");
  screen->onClickedRoomFollowButton();
  // The text of this answer is used twice, in the toast and as the alert's title. State 202 is
  // what adds the alert; the same request failing with state 0 raises none.
  screenServices->requests.back().fail(failure("红钻用户才能关注更多房间", 202));
  // The refusal must also end the busy state, or the spinner would stay after the alert is gone.
  EXPECT_EQ(screen->roomButtonStatus(), 0);
  EXPECT_EQ(toast(), "红钻用户才能关注更多房间");
  const auto alert = alertWithTag(S::kRedDiamondAlert);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->titleLabel()->text(), "红钻用户才能关注更多房间");
  EXPECT_EQ(alert->leftButton()->title(ui::ControlStateNormal).value_or(""), "稍后再说");
  EXPECT_EQ(alert->rightButton()->title(ui::ControlStateNormal).value_or(""), "充值红钻");
  // press() also lets the alert's hide run, so by the next line the VIP screen is already on top
  // of the stack.
  press(alert, CommandAlertView::kRightButtonIndex);
  const auto vip = std::dynamic_pointer_cast<PlaceholderScreen>(navigation->topViewController());
  ASSERT_TRUE(vip);
  EXPECT_EQ(vip->label, "VIP");
}

TEST_F(LiveRoomScreenFollowTest, AGuestIsOfferedFollowingWithoutAStateRequest) {
  enter();
  EXPECT_EQ(screenServices->countOf("followState"), 0u);
  // Nothing to wait for: the buttons offer following rather than spinning.
  EXPECT_EQ(screen->roomButtonStatus(), 0);
  // A spinner that was not made and one that stands still both count as not spinning.
  EXPECT_FALSE(screen->followRoomIndicatorView() && screen->followRoomIndicatorView()->isAnimating());
  EXPECT_EQ(lastAudienceButtonState(), "loadCollectionBtnStateWithType(0)");
}

TEST_F(LiveRoomScreenFollowTest, AGuestPressingFollowIsAskedToLogInAndNothingIsSent) {
  enter();
  // Drops whatever entering the room recorded, so the count at the end covers the press alone.
  platform::Analytics::shared().clear();
  // Remembered rather than written as a number: the point is that a guest's press leaves the
  // button as it was and never turns it busy.
  const int32_t button = screen->roomButtonStatus();
  screen->onClickedRoomFollowButton();
  EXPECT_TRUE(alertWithTag(S::kLoginAlert));
  EXPECT_EQ(screenServices->countOf("follow"), 0u);
  EXPECT_EQ(screenServices->countOf("unfollow"), 0u);
  EXPECT_EQ(screen->roomButtonStatus(), button);
  // The press is recorded even though it ends at the login alert and sends nothing.
  EXPECT_EQ(eventCount("addFavorite"), 1u);
}

TEST_F(LiveRoomScreenFollowTest, TheLayoutsButtonAndTheAudienceTabsButtonBothFollow) {
  enterLoggedIn("0");
  // The room's own button, shown as "follow" once the state is known.
  const auto button = screen->followRoomButton();
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->isHidden());
  // Goes through the control event, as a touch would, so the button's connection to the screen is
  // tested and not just the handler.
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  EXPECT_EQ(screenServices->countOf("follow"), 1u);
  // Failing the first request takes the button from busy back to 0. The next press is then a
  // follow again, which is why the count of "follow" reaches 2; a success would have turned it
  // into an unfollow.
  screenServices->requests.back().fail(failure("稍后再试", 0));
  // The audience tab's button; its type is not read.
  ASSERT_TRUE(audienceTab()->delegate());
  audienceTab()->delegate()->receiveFollowRoomButtonPressedWithButtonType(static_cast<RoomFollowState>(7));
  EXPECT_EQ(screenServices->countOf("follow"), 2u);
}

TEST_F(LiveRoomScreenFollowTest, TheFollowButtonGivesWayToASpinnerWhileBusyAndShowsItsPictureOtherwise) {
  screenServices->loggedIn = true;
  // The follow-state request is left unanswered here on purpose of the first checks: the screen is
  // still busy.
  enter();
  const auto button = screen->followRoomButton();
  ASSERT_TRUE(button);
  ASSERT_TRUE(screen->followRoomIndicatorView());
  // The performer panel holds the spinner, and the button when it shows.
  const auto holder = screen->followRoomIndicatorView()->superview();
  ASSERT_TRUE(holder);
  // Reads the holder's subviews anew on each call, because the display swaps the button and the
  // spinner in and out of it. A null child counts as absent.
  const auto hasChild = [&](const std::shared_ptr<ui::View>& child) {
    const auto& views = holder->subviews();
    return child && std::find(views.begin(), views.end(), child) != views.end();
  };
  // Busy from the entry's state request on.
  EXPECT_TRUE(screen->followRoomIndicatorView()->isAnimating());
  EXPECT_TRUE(hasChild(screen->followRoomIndicatorView()));
  EXPECT_TRUE(button->isHidden());
  // The order passes through busy between the two pictures, so both views are taken out and put
  // back more than once. The busy rows have no title because none is compared.
  const struct {
    int32_t status;
    const char* title;
  } cases[] = {{1, "取消关注"}, {2, nullptr}, {0, "关注"}, {2, nullptr}, {1, "取消关注"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    screen->loadRoomFollowButtonDisplayWithStatus(c.status);
    const bool busy = c.status == 2;
    // Button and spinner exclude each other twice over: the one not in use is out of the holder,
    // and it is also hidden or standing still.
    EXPECT_EQ(hasChild(screen->followRoomIndicatorView()), busy);
    EXPECT_EQ(screen->followRoomIndicatorView()->isAnimating(), busy);
    EXPECT_EQ(hasChild(button), !busy);
    EXPECT_EQ(button->isHidden(), busy);
    if (!busy) {
      EXPECT_EQ(button->title(ui::ControlStateNormal), c.title);
      EXPECT_TRUE(button->backgroundImage(ui::ControlStateNormal));
      EXPECT_TRUE(button->backgroundImage(ui::ControlStateHighlighted));
      // In front of the performer strip that shares the holder.
      EXPECT_EQ(holder->subviews().back(), button);
    }
  }
  // Another value is only stored, and the audience tab is given nothing.
  const size_t calls = audienceTab()->calls.size();
  // The loop ended on status 1. Storing 3 changes what roomButtonStatus() returns but leaves the
  // button as drawn, hence the title is still that of status 1.
  screen->loadRoomFollowButtonDisplayWithStatus(3);
  platform::NotificationCenter::defaultCenter().post(OnReceivedSkipButtonClickedNotification);
  EXPECT_EQ(audienceTab()->calls.size(), calls);
  EXPECT_EQ(screen->roomButtonStatus(), 3);
  EXPECT_FALSE(button->isHidden());
  EXPECT_EQ(button->title(ui::ControlStateNormal), "取消关注");
}

TEST_F(LiveRoomScreenFollowTest, FollowingKeepsTheOverlayShownForFiveMoreSecondsAndNeverBringsItUp) {
  enterLoggedIn("0");
  // From the audience tab, with the overlay hidden: it stays hidden.
  audienceTab()->delegate()->receiveFollowRoomButtonPressedWithButtonType(RoomFollowState::kNotFollowed);
  loop.advance(platform::seconds(10));
  EXPECT_FALSE(screen->isShowingOnMicUserInfoPannel());
  // From the overlay's own button: its five seconds start again.
  screen->switchUserOnMicInfoPannel();
  // Counting from the moment the overlay appears: the press at 4 seconds moves its end from 5 to
  // 9. It is therefore still up at 8 seconds and gone at 10.
  loop.advance(platform::seconds(4));
  ASSERT_TRUE(screen->isShowingOnMicUserInfoPannel());
  // The audience tab's request has not been answered, so the room is still busy at this press; the
  // overlay's time is extended all the same.
  screen->onClickedRoomFollowButton();
  loop.advance(platform::seconds(4));
  EXPECT_TRUE(screen->isShowingOnMicUserInfoPannel());
  loop.advance(platform::seconds(2));
  EXPECT_FALSE(screen->isShowingOnMicUserInfoPannel());
}

// ---- Audience tab title -----------------------------------------------------------------------------

TEST_F(LiveRoomScreenFollowTest, TheAudienceTabCountsItsUsersFromOne) {
  enter();
  // A count of zero or below shows the bare title, so going from 12 to 0 has to remove the old
  // brackets. A large count is written out in full.
  const struct {
    int64_t count;
    const char* title;
  } cases[] = {{12, "观众(12)"}, {0, "观众"}, {1, "观众(1)"}, {-1, "观众"}, {100000, "观众(100000)"}};
  ASSERT_TRUE(audienceTab()->delegate());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    audienceTab()->delegate()->receiveUserListChangedWithCount(c.count);
    EXPECT_EQ(screen->slideSwitchView()->tabButton(2)->title(ui::ControlStateNormal).value_or(""), c.title);
    // The neighbouring tab is checked after each change, so a title set on the wrong index would
    // be noticed.
    EXPECT_EQ(screen->slideSwitchView()->tabButton(3)->title(ui::ControlStateNormal).value_or(""), "百宝箱");
  }
}

// ---- Login hub ----------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenFollowTest, TheLoginHubOpenedFromTheRoomTellsItsSuccessWithAToast) {
  enter();
  platform::NotificationCenter::defaultCenter().post(GoToLoginControllerNotificationName);
  // Lets the work queued by the notification finish before the top of the stack is read.
  loop.runUntilIdle();
  const auto hub = std::dynamic_pointer_cast<PlaceholderRemindLogin>(navigation->topViewController());
  ASSERT_TRUE(hub);
  EXPECT_EQ(hub->pushType, RemindLoginViewController::PushType::kScreen);
  // The cast turns the screen's pointer into that of its delegate base, which may have another
  // address within the object, so like is compared with like.
  ASSERT_EQ(hub->delegate().get(), static_cast<LoginSuccessDelegate*>(screen.get()));
  hub->delegate()->userLoginSuccessDelegate();
  EXPECT_EQ(toast(), "登录成功");
}

}  // namespace
}  // namespace livetest
