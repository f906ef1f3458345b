// The room screen's waiting overlay, display and status-bar state, in-place switches, memory
// warnings, the password prompt, the login reminder and the guests-full alert.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <typeindex>

#include "LiveRoomScreenFixture.h"
#include "dataservice/QVRoomItem.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/RoomScreenNotifications.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "screens/NoPasteTextField.h"
#include "signalling/CqsSessionManager.h"
#include "signalling/PresentGoodsItem.h"
#include "support/NotificationLog.h"

namespace livetest {
namespace roomlifecycle {

namespace ui = platform::ui;
using S = QVLiveRoomViewController;

// Stands in for the room query's answer by posting the record from `room()`, with no sender. The
// media-info test relies on it: the chat server address it later reads from the log comes from
// this record.
void answerChatServerLookUp(const std::string& roomId) {
  platform::NotificationCenter::defaultCenter().post(CqsSessionManagerRoomInfoGotNotification, nullptr,
                                                     {{CqsSessionManagerRoomInfoGotNotificationItemKey, room(roomId)}});
}

// The texts of the bubble on screen now; none when it has gone.
std::vector<std::string> bubbleTexts(const std::shared_ptr<ui::View>& view) {
  std::vector<std::string> texts;
  // A null view, a hidden one and one taken off its parent all count as no bubble, so callers can
  // compare with an empty result without checking the pointer first.
  if (!view || view->isHidden() || !view->superview()) return texts;
  // Held in a `std::function` because the lambda calls itself and needs a name to do so. It walks
  // depth first, a view before its children, and adds a label's text even when that is empty.
  const std::function<void(const ui::View&)> collect = [&](const ui::View& v) {
    if (const auto* label = dynamic_cast<const ui::Label*>(&v)) texts.push_back(label->text());
    for (const auto& child : v.subviews()) collect(*child);
  };
  collect(*view);
  return texts;
}

// Position in drawing order, where a later subview lies above an earlier one. A child that isn't
// there gives `subviews.size()`, one past the last index, so the overlay test's "index + 1" can't
// match by accident when the overlay is missing.
size_t indexIn(const ui::View& parent, const ui::View* child) {
  const auto& subviews = parent.subviews();
  const auto it = std::find_if(subviews.begin(), subviews.end(), [&](const auto& v) { return v.get() == child; });
  return static_cast<size_t>(it - subviews.begin());
}

// ---- Waiting overlay -------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, TheRoomWaitsUnderAnOverlayWithTheShutdownButtonAboveIt) {
  enter("12345");
  // Keeps its own reference, so the overlay can still be asked for its superview after the screen
  // has dropped it.
  const auto hud = screen->HUD();
  ASSERT_TRUE(hud);
  ASSERT_EQ(hud->superview(), screen->view());
  const auto exit = screen->view()->viewWithTag(static_cast<int>(S::kShutdownViewTag));
  ASSERT_TRUE(exit);
  // Directly below the exit, so a tap on the shutdown button still reaches it.
  EXPECT_EQ(indexIn(*screen->view(), hud.get()) + 1, indexIn(*screen->view(), exit.get()));

  // The chat server's login ends the wait: overlay and exit go.
  platform::NotificationCenter::defaultCenter().post(QVLiveCASLoginSuccessNotificationName);
  loop.runUntilIdle();
  EXPECT_FALSE(screen->HUD());
  EXPECT_FALSE(hud->superview());
  EXPECT_FALSE(screen->view()->viewWithTag(static_cast<int>(S::kShutdownViewTag)));
}

TEST_F(LiveRoomScreenTest, TheShutdownButtonLeavesWhileTheRoomWaits) {
  enter("12345");
  ASSERT_TRUE(screen->HUD());
  const auto exit = screen->view()->viewWithTag(static_cast<int>(S::kShutdownViewTag));
  ASSERT_TRUE(exit);
  // `front()` on an empty list is undefined, so this has to stop the test before the next line.
  // The tagged view is only a container; the button to tap is its first subview.
  ASSERT_FALSE(exit->subviews().empty());
  const auto button = std::dynamic_pointer_cast<ui::Button>(exit->subviews().front());
  ASSERT_TRUE(button);
  button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  loop.advance(platform::seconds(1));
  EXPECT_NE(navigation->topViewController(), screen);
}

// ---- Display and status bar ---------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, TheDisplayStaysOnInTheRoomAndTheStatusBarOnlyWhileItShows) {
  auto& app = ui::Application::shared();
  enter("12345");
  EXPECT_TRUE(app.isIdleTimerDisabled());
  EXPECT_TRUE(app.isStatusBarHidden());
  EXPECT_DOUBLE_EQ(screen->viewMainBackground()->shadowOpacity(), 0.75);
  // Another screen over the room: the status bar comes back, the display stays on.
  navigation->customPushViewController(std::make_shared<ui::ViewController>(), false);
  loop.runUntilIdle();
  EXPECT_FALSE(app.isStatusBarHidden());
  EXPECT_TRUE(app.isIdleTimerDisabled());
  navigation->customPopViewControllerWithLevel(1, false);
  loop.runUntilIdle();
  EXPECT_TRUE(app.isStatusBarHidden());
  // An in-place switch keeps the display on; leaving lets it sleep.
  screen->loadingPushNotificationRoomItem(room("23456"));
  // Read straight after the switch, without running the loop: the display flag must already be
  // right when the call returns.
  EXPECT_TRUE(app.isIdleTimerDisabled());
  screen->onClickedShutdownButton();
  loop.runUntilIdle();
  EXPECT_FALSE(app.isIdleTimerDisabled());
  EXPECT_FALSE(app.isStatusBarHidden());
}

// ---- In-place switch and leaving -----------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, AnInPlaceSwitchLogsTheOldStayAndStartsTheNewOne) {
  enter("111");
  // Moves the fake clock on by 5000 between entering and switching. That difference is what the
  // stay entry must report for room 111.
  screenServices->now += 5000;
  screen->loadingPushNotificationRoomItem(room("222"));
  // An assert rather than an expect, because the lines below index `logs[0]`.
  ASSERT_EQ(screenServices->logs.size(), 1u);
  EXPECT_EQ(screenServices->logs[0].code, S::kStayLogAction);
  EXPECT_EQ(screenServices->logs[0].value(0), "111");
  EXPECT_EQ(screenServices->logs[0].value(1), "5000");
  EXPECT_EQ(manager->startTime, screenServices->now);
  // The new room's stay counts from the switch only.
  screenServices->now += 3000;
  // The clock now stands 8000 past the entry, but the second entry must say 3000: 8000 less the
  // 5000 already logged for room 111.
  screen->onClickedShutdownButton();
  ASSERT_EQ(screenServices->logs.size(), 2u);
  EXPECT_EQ(screenServices->logs[1].value(0), "222");
  EXPECT_EQ(screenServices->logs[1].value(1), "3000");
}

TEST_F(LiveRoomScreenTest, SwitchingInPlaceToTheSameRoomKeepsTheStay) {
  enter("111");
  // Taken before the clock moves. A restarted stay would show as `start` + 5000 and an ended one
  // as a log entry, so the two checks below cover both halves of a switch.
  const int64_t start = manager->startTime;
  screenServices->now += 5000;
  screen->loadingPushNotificationRoomItem(room("111"));
  EXPECT_TRUE(screenServices->logs.empty());
  EXPECT_EQ(manager->startTime, start);
}

TEST_F(LiveRoomScreenTest, LeavingFromAnAlertTellsOnceThatThePlayersClosed) {
  // Begins recording before the room is entered, so a closing notification posted at any point up
  // to the end of the test is counted. The count must be exactly one: a second post on the way out
  // fails as surely as none.
  NotificationLog closed({QVLivePlayerHasClosedNotificationName});
  enter("12345");
  screen->dealDisconnectFromSrvWithType(5, std::string("房间已关闭"));
  press(alertWithTag(S::kDisconnectAlert), CommandAlertView::kMiddleButtonIndex);
  EXPECT_NE(navigation->topViewController(), screen);
  EXPECT_EQ(closed.count(QVLivePlayerHasClosedNotificationName), 1u);
}

TEST_F(LiveRoomScreenTest, AMemoryWarningRebuildKeepsOneOfEachChild) {
  enter();
  // Counts the child controllers by their concrete class. Comparing the maps from before and after
  // the rebuild shows a child that was lost, doubled or replaced by another kind.
  const auto childKinds = [&] {
    std::map<std::type_index, int> kinds;
    for (const auto& child : screen->childViewControllers()) {
      // `typeid` needs the object itself to give its concrete class; applied to the shared pointer
      // it would give the same pointer type for each child.
      const ui::ViewController& controller = *child;
      ++kinds[std::type_index(typeid(controller))];
    }
    return kinds;
  };
  const auto before = childKinds();
  ASSERT_TRUE(rebuildViewsAfterAMemoryWarning());
  EXPECT_EQ(childKinds(), before);
  // Equal maps alone would also pass if a child had been doubled before the rebuild. The total
  // rules that out: one more child than there are kinds means exactly one kind occurs twice.
  EXPECT_EQ(screen->childViewControllers().size(), before.size() + 1);  // two chat boards of one kind
}

// ---- Alerts -----------------------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, ThePasswordPromptUsesTheAlertsOwnFieldClearOfTitleAndButtons) {
  enter("12345");
  answerChatServerLookUp("12345");
  const struct {
    const char* title;
    const char* typed;
  } prompts[] = {{"该房间需要密码才可进入哦，快输入密码吧", "8812"}, {"密码输入错误，请重试", ""}};
  // The rounds depend on their order. Both make the same call on the same screen, and the title
  // changes to "wrong, try again" only because the first round has already handed in a password.
  for (const auto& p : prompts) {
    screen->dealDisconnectFromSrvWithType(S::kPasswordNeeded, std::nullopt);
    const auto alert = alertWithTag(S::kPasswordAlert);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->titleLabel()->text(), p.title);
    const auto field = alert->textField();
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->isHidden());
    const auto title = alert->titleLabel()->frame();
    // y grows downwards, so the field must start at or below the title's bottom edge, and on the
    // next line end at or above the top of the buttons. Touching edges are allowed.
    EXPECT_GE(field->frame().y(), title.y() + title.height()) << p.title;
    EXPECT_LE(field->frame().y() + field->frame().height(), alert->rightButton()->frame().y()) << p.title;
    // No second field laid over the panel.
    int fields = 0;
    for (const auto& view : alert->contentView()->subviews()) {
      if (std::dynamic_pointer_cast<ui::TextField>(view)) ++fields;
    }
    EXPECT_EQ(fields, 1);
    // The second round leaves the field empty, so the "8812" stored by the first must be
    // overwritten with an empty string, not kept.
    field->setText(p.typed);
    // Counted afresh before each press, so each round has to open exactly one session of its own.
    const size_t sessions = services->sessions.size();
    press(alert, CommandAlertView::kRightButtonIndex);
    // Whatever the field holds, empty too, becomes the room's password and the session reopens.
    EXPECT_EQ(screen->roomItem()->roomPwd, p.typed);
    EXPECT_EQ(manager->loadUserInputedRoomPwdWithRoomID("12345"), p.typed);
    EXPECT_EQ(services->sessions.size(), sessions + 1);
  }
}

TEST_F(LiveRoomScreenTest, TheMediaInfoFailureLogsTheChatServerTheRoomQueryNamed) {
  enter("12345");
  answerChatServerLookUp("12345");
  // The room-closed test passes type 5 as well; what differs here is the message, which says that
  // fetching the media service's details failed.
  screen->dealDisconnectFromSrvWithType(5, std::string("获取媒体服务信息失败"));
  ASSERT_EQ(screenServices->logs.size(), 1u);
  EXPECT_EQ(screenServices->logs[0].code, S::kMediaInfoFailLogAction);
  EXPECT_EQ(screenServices->logs[0].value(0), "127.0.0.1:9100");
  EXPECT_EQ(screenServices->logs[0].value(1), "12345");
}

TEST_F(LiveRoomScreenTest, TheLoginReminderStaysRaisedAndItsRegisterButtonOpensRegistration) {
  enter();
  // Just past a minute, so a reminder due at 60 seconds has fired. The size check that follows
  // also shows that it was raised only once.
  loop.advance(platform::seconds(60.01));
  ASSERT_EQ(alerts().size(), 1u);
  const auto reminder = alerts()[0];
  EXPECT_EQ(reminder->frame().y(), -80);
  EXPECT_EQ(reminder->leftButton()->title(ui::ControlStateNormal), "注册");
  press(reminder, CommandAlertView::kLeftButtonIndex);
  const auto page = std::dynamic_pointer_cast<PlaceholderScreen>(navigation->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->label, "register");
  EXPECT_EQ(page->parameters, std::vector<std::string>{"1"});
}

TEST_F(LiveRoomScreenTest, TheGuestsFullAlertOpensTheLoginHubThatReportsTheLoginToTheRoom) {
  enter("12345");
  auto info = room("12345");
  // Marks the room-info reply as one that calls for the guests-full alert. The reply is then
  // handed to the pending request's own success callback, so it takes the screen's normal path.
  info->alert = "1";
  const auto* request = screenServices->last("roomInfo");
  ASSERT_TRUE(request);
  request->ok(roomsResponse({info}));
  const auto alert = alertWithTag(S::kGuestsFullAlert);
  ASSERT_TRUE(alert);
  press(alert, CommandAlertView::kRightButtonIndex);
  const auto hub = std::dynamic_pointer_cast<PlaceholderRemindLogin>(navigation->topViewController());
  ASSERT_TRUE(hub);
  EXPECT_EQ(hub->pushType, RemindLoginViewController::PushType::kRoomAlert);
  ASSERT_TRUE(hub->delegate());
  // The test plays the login hub's part and reports the login itself. The bubble can then only
  // come from the room screen acting as the hub's delegate.
  hub->delegate()->userLoginSuccessDelegate();
  EXPECT_EQ(bubbleTexts(screen->textAlertView()), std::vector<std::string>{"登录成功"});
}

// ---- Chat panel's hide button -----------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, TheHideButtonDocksThePanelUnderABoardAndPutsItAwayElsewhere) {
  enter();
  ASSERT_TRUE(chatPanel());
  const struct {
    // Tabs 0 and 1 dock the panel, which takes two calls in this order; tabs 2 and 3 put it away
    // with one. The lists are compared whole, so an extra or swapped call fails.
    int tab;
    std::vector<std::string> calls;
  } cases[] = {
      {0, {"switchDisplayType(2)", "setControllerType(1)"}},
      {1, {"switchDisplayType(2)", "setControllerType(1)"}},
      {2, {"switchDisplayType(1)"}},
      {3, {"switchDisplayType(1)"}},
  };
  for (const auto& c : cases) {
    screen->tabSelectedWithIndex(c.tab);
    screen->showChatPannelWithDisplayType(ChatPanelDisplay::kOpenedForTyping, ReceiverSource::kFixedByRoom);
    // Selecting the tab and opening the panel may leave calls of their own; clearing here leaves
    // only what the hide button causes.
    chatPanel()->calls.clear();
    screen->chatPannelHideButtonDidSelected();
    EXPECT_EQ(chatPanel()->calls, c.calls) << "tab " << c.tab;
    EXPECT_FALSE(screen->isShowingChatView());
  }
}

// ---- Gift button and song requests --------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, TheGiftButtonsAreCountedByTheirTag) {
  enter();
  const struct {
    int tag;
    std::vector<std::string> labels;
  } cases[] = {{S::kBottomGiftButtonTag, {"底部按钮"}}, {S::kAnchorGiftButtonTag, {"主播呼出"}}, {0, {}}};
  for (const auto& c : cases) {
    // The analytics store is shared by the whole process, so without this each round would also
    // see the labels of the rounds before. The last case, tag 0, must add none.
    platform::Analytics::shared().clear();
    ui::Button button(ui::Rect{0, 0, 40, 40});
    button.setTag(c.tag);
    screen->onClickedGiftButton(button);
    EXPECT_EQ(eventLabels("sendGift"), c.labels) << "tag " << c.tag;
  }
}

TEST_F(LiveRoomScreenTest, TheUsersOwnSongRequestGiftIsConfirmed) {
  screenServices->songGiftId = "77";
  enter();
  const struct {
    std::string sender;
    std::string giftId;
    bool confirmed;
  } cases[] = {
      {screenServices->userId, "77", true},
      {screenServices->userId, "077", true},  // compared as numbers
      {"20002", "77", false},                 // someone else's
      {screenServices->userId, "78", false},
      {screenServices->userId, "", false},
  };
  for (const auto& c : cases) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(platform::Notification{QVLivePresentGoodsNotificationName,
                                       nullptr,
                                       platform::UserInfo{{PRESENT_INROOM_SRCUSER_ID_KEY, c.sender},
                                                          {PRESENT_INROOM_GIFT_ID_KEY, c.giftId},
                                                          {PRESENT_INROOM_GIFT_NUMBER_KEY, std::string("1")}},
                                       {}});
    // The gift look-ups wait until the test answers them, so the bubble is read only after this.
    screenServices->answerGiftLookups();
    const auto texts = bubbleTexts(screen->textAlertView());
    // Counts the exact text instead of expecting no bubble at all, so the unconfirmed cases don't
    // depend on what else may be on screen.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "点歌成功"), c.confirmed ? 1 : 0) << c.sender << " " << c.giftId;
    // Without the wait, the confirmation from the "077" round could still be showing when the next
    // round, someone else's gift, expects none.
    loop.advance(platform::seconds(3));  // the bubble goes
  }
}

}  // namespace roomlifecycle
}  // namespace livetest
