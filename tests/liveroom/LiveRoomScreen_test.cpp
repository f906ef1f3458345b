/*
 * Puts a live room screen into fake services and an event loop that the tests advance by hand,
 * then checks what the screen shows, requests and logs. Input reaches it as posted notifications,
 * button presses on alerts and direct calls. Tests usually call enter() first; a chat session
 * appears later, once a chat server answer names the room being shown. The manager is shared
 * between screens and holds the current room, the start of the stay, the unread count and typed
 * passwords, so those outlive a screen's views. Delays run on the loop, while stay lengths come
 * from screenServices->now, which tests move separately.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>

#include "LiveRoomScreenFixture.h"
#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageDownloadOperationItem.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/RankItem.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "liveroom/QVRoomMicStatus.h"
#include "liveroom/RoomScreenNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "screens/QVSlideSwitchView.h"
#include "signalling/CasSessionDelegate.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/CqsSessionManager.h"
#include "signalling/PresentGoodsItem.h"
#include "signalling/SendMessageItem.h"
#include "support/NotificationLog.h"

namespace livetest {
namespace {

namespace ui = platform::ui;
using S = QVLiveRoomViewController;

// The room travels in the dictionary, not as the sender, which is null. The screen ignores an
// answer whose room id differs from its own, so pass the id it entered with if a session should
// open.
void postCasAnswer(const std::string& roomId) {
  platform::NotificationCenter::defaultCenter().post(CqsSessionManagerRoomInfoGotNotification, nullptr,
                                                     {{CqsSessionManagerRoomInfoGotNotificationItemKey, room(roomId)}});
}

// Each post counts as one failed look-up and drives the retry path: a delayed new request at
// first, an alert once the tries are used up.
void postCasFailure(const std::string& roomId) {
  platform::NotificationCenter::defaultCenter().post(
      CqsSessionManagerRoomInfoRequestFailNotification, nullptr,
      {{CqsSessionManagerRoomInfoRequestFailNotificationItemKey, room(roomId)}});
}

// Returns a marker in angle brackets instead of failing, so a mismatch in the caller prints which
// step went wrong: the line holds something other than a dictionary, the key is absent, or the
// value has another type. The pointer form of any_cast gives null rather than throwing, and it
// matches std::string exactly, so a stored character literal would read as "<not text>".
std::string messageOf(const ChatBoardLine& line) {
  const auto* dict = std::get_if<platform::UserInfo>(&line.data);
  if (!dict) return "<not a dictionary>";
  const auto it = dict->find(kSystemMsgIDNotificationMsgKey);
  if (it == dict->end()) return "<no text>";
  const auto* text = std::any_cast<std::string>(&it->second);
  return text ? *text : "<not text>";
}

// Gives -1 when the line is no dictionary, has no type key, or holds something other than an exact
// int. The iterator is compared with end() before it is read.
int typeOf(const ChatBoardLine& line) {
  const auto* dict = std::get_if<platform::UserInfo>(&line.data);
  if (!dict) return -1;
  const auto it = dict->find(kNewSystemMsgIDNotificationTypeKey);
  const int* type = it == dict->end() ? nullptr : std::any_cast<int>(&it->second);
  return type ? *type : -1;
}

// ---- Entry --------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, EntryStartsTheRoomAndShowsItsName) {
  enter("12345");
  // The chat server look-up and the room info request both go out during entry, before any answer
  // has arrived.
  EXPECT_EQ(screenServices->casRequests, std::vector<std::string>{"12345"});
  EXPECT_EQ(screenServices->countOf("roomInfo"), 1u);
  EXPECT_EQ(manager->currentRoomID(), "12345");
  EXPECT_EQ(screen->roomNameLabel()->text(), "房间");
  EXPECT_EQ(screen->selectedViewController(), screen->publicChatWebViewController());
  EXPECT_TRUE(screen->view()->viewWithTag(static_cast<int>(S::kShutdownViewTag)));
  // Tabs are numbered 0 to 3, so 4 is the first index past the end and yields null, while 3 is the
  // last real tab.
  EXPECT_EQ(screen->viewOfTab(4), nullptr);
  EXPECT_EQ(screen->viewOfTab(3), screen->roomTabMoreInfoViewController());
}

TEST_F(LiveRoomScreenTest, EnteringWhileTheManagerHoldsAnotherRoomLogsItsStayAndRenewsTheStart) {
  enter("111");
  postCasAnswer("111");
  ASSERT_TRUE(services->session());
  const auto oldSession = services->session();
  // The logged stay is the plain difference between the clock and the start taken on entry, so
  // moving the clock by 5000 must log "5000".
  screenServices->now += 5000;
  // The second screen is never pushed. Making it with the shared manager, which still holds room
  // 111, is enough to log the old stay, close the old session and take over the room.
  auto second = QVLiveRoomViewController::make(room("222"), std::nullopt, manager, screenServices);
  ASSERT_EQ(screenServices->logs.size(), 1u);
  EXPECT_EQ(screenServices->logs[0].code, S::kStayLogAction);
  EXPECT_EQ(screenServices->logs[0].value(0), "111");
  EXPECT_EQ(screenServices->logs[0].value(1), "5000");
  EXPECT_EQ(screenServices->logs[0].value(2), "");
  EXPECT_TRUE(oldSession->closed);
  EXPECT_EQ(manager->currentRoomID(), "222");
  // The new room's stay counts from its own entry, not from the old room's.
  EXPECT_EQ(manager->startTime, screenServices->now);
}

TEST_F(LiveRoomScreenTest, EnteringTheRoomTheManagerHoldsKeepsTheStayAndLogsNothing) {
  enter("111");
  // Taken before the clock moves, so a wrongly renewed start would differ from it by 7000.
  const int64_t start = manager->startTime;
  screenServices->now += 7000;
  auto again = QVLiveRoomViewController::make(room("111"), std::nullopt, manager, screenServices);
  EXPECT_TRUE(screenServices->logs.empty());
  EXPECT_EQ(manager->startTime, start);
}

TEST_F(LiveRoomScreenTest, MobileNetworkAsksFirstAndRequestsNothingUntilConfirmed) {
  // Must be set before enter(), because the network is checked while the room is being entered.
  screenServices->networkKind = LiveRoomScreenServices::kMobile;
  enter();
  const auto alert = alertWithTag(S::kMobileNetworkAlert);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->titleLabel()->text(), "您使用的是运营商网络，将会耗费流量，是否继续");
  EXPECT_TRUE(screenServices->casRequests.empty());
  EXPECT_EQ(screenServices->countOf("roomInfo"), 0u);
  press(alert, CommandAlertView::kRightButtonIndex);
  // The consent is stored on the manager, not on the screen. The two requests held back until now
  // then go out once each.
  EXPECT_TRUE(manager->allowEnterRoomIn3GMode);
  EXPECT_EQ(screenServices->casRequests.size(), 1u);
  EXPECT_EQ(screenServices->countOf("roomInfo"), 1u);
}

TEST_F(LiveRoomScreenTest, RefusingTheMobileNetworkLeavesTheRoom) {
  screenServices->networkKind = LiveRoomScreenServices::kMobile;
  enter();
  press(alertWithTag(S::kMobileNetworkAlert), CommandAlertView::kLeftButtonIndex);
  // The left button pops the screen, so it is no longer on top, and the look-up it was holding
  // back is never sent.
  EXPECT_NE(navigation->topViewController(), screen);
  EXPECT_TRUE(screenServices->casRequests.empty());
}

// ---- Requests ------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, RoomNameIsTakenOnlyFromTheResultWithTheRequestedId) {
  auto unnamed = room("123");
  // With no name on the item, the screen has to search for it by room id. That recorded search is
  // then answered twice below, first with a wrong room in front and then with the right one.
  unnamed->roomName.reset();
  enter("123", unnamed);
  const auto* search = screenServices->last("search");
  ASSERT_TRUE(search);
  EXPECT_EQ(search->key, "123");
  // A search for "123" that finds "1234" first names nothing.
  search->ok(roomsResponse({room("1234", "别的房间"), room("123", "真名")}));
  // The right room is second in this answer and its name is still not used: the first result is
  // compared with the requested id and the rest are not searched.
  EXPECT_EQ(screen->roomNameLabel()->text(), "");
  EXPECT_FALSE(screen->roomItem()->roomName);
  auto answer = room("123", "真名");
  answer->micNum = "9";
  search->ok(roomsResponse({answer}));
  EXPECT_EQ(screen->roomNameLabel()->text(), "真名");
  EXPECT_EQ(screen->roomItem()->roomName, "真名");
  EXPECT_EQ(screen->roomItem()->roomId, "123");
  EXPECT_NE(screen->roomItem(), answer);  // only the name was taken
}

TEST_F(LiveRoomScreenTest, ChatServerAnswersForOtherRoomsChangeNothing) {
  enter("12345");
  // An answer for another room opens no session. The matching one below creates exactly one and
  // opens it.
  postCasAnswer("99999");
  EXPECT_TRUE(services->sessions.empty());
  postCasAnswer("12345");
  ASSERT_EQ(services->sessions.size(), 1u);
  EXPECT_TRUE(services->session()->opened);
}

TEST_F(LiveRoomScreenTest, FollowStateAnswersSetTheButton) {
  screenServices->loggedIn = true;
  enter();
  const auto* request = screenServices->last("followState");
  ASSERT_TRUE(request);
  // Before an answer arrives the button stands at 2, the same value an empty answer gives later.
  EXPECT_EQ(screen->roomButtonStatus(), 2);
  // Answers the one recorded request again with new values. The first element decides and may be a
  // string or an int. The two states run opposite ways: "0" gives button 0 and followed 1, while 1
  // gives button 1 and followed 0. An empty array sets both to 2.
  const auto answer = [&](std::vector<std::any> values) {
    auto response = std::make_shared<ResponseItem>();
    response->returnDataArray = std::make_shared<std::vector<std::any>>(std::move(values));
    request->ok(response);
  };
  answer({std::string("0")});
  EXPECT_EQ(screen->roomButtonStatus(), 0);
  EXPECT_EQ(screen->roomFollowedStatus(), 1);
  answer({1});
  EXPECT_EQ(screen->roomButtonStatus(), 1);
  EXPECT_EQ(screen->roomFollowedStatus(), 0);
  answer({});
  EXPECT_EQ(screen->roomButtonStatus(), 2);
  EXPECT_EQ(screen->roomFollowedStatus(), 2);
}

// ---- System messages -----------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, SystemMessageSevenShowsOnlyAlert409) {
  enter();
  // Message 7 goes to an alert and to neither board. The public board is compared with its earlier
  // length, so lines written during entry would not upset the check.
  const size_t linesBefore = publicBoard()->lines.size();
  postSystemMessage(7, "您已被禁言");
  const auto alert = alertWithTag(S::kSystemNoticeAlert);
  ASSERT_TRUE(alert);
  EXPECT_THAT(alert->messageLabel()->text(), ::testing::StartsWith("您已被禁言"));
  EXPECT_EQ(alerts().size(), 1u);
  EXPECT_EQ(publicBoard()->lines.size(), linesBefore);
  EXPECT_TRUE(privateBoard()->lines.empty());
}

TEST_F(LiveRoomScreenTest, AGuestsFirstRoomMessageIsPrecededByWelcomeLineZero) {
  enter();
  postSystemMessage(3, "房间公告");
  ASSERT_EQ(publicBoard()->lines.size(), 2u);
  // The first room notice puts a welcome line of type 8 in front of itself, with text "0" for a
  // guest. The second notice adds just itself, so the board grows from 2 lines to 3.
  EXPECT_EQ(typeOf(publicBoard()->lines[0]), 8);
  EXPECT_EQ(messageOf(publicBoard()->lines[0]), "0");
  EXPECT_EQ(messageOf(publicBoard()->lines[1]), "房间公告");
  postSystemMessage(3, "第二条");
  EXPECT_EQ(publicBoard()->lines.size(), 3u);
  // After a login in the room the next such message writes "1" again.
  screenServices->loggedIn = true;
  postSystemMessage(5, "管理通知");
  ASSERT_EQ(publicBoard()->lines.size(), 5u);
  EXPECT_EQ(messageOf(publicBoard()->lines[3]), "1");
}

TEST_F(LiveRoomScreenTest, PrivateNoticesCountInTheBadgeUntilTheTabIsSelected) {
  enter();
  // A type 4 message goes to the private board. As the private tab is not selected, it also raises
  // the unread count behind the badge.
  postSystemMessage(4, "服务器通知", 3);
  EXPECT_EQ(privateBoard()->lines.size(), 1u);
  EXPECT_FALSE(screen->privateNewMessageAlertView()->isHidden());
  EXPECT_EQ(screen->privateNewMessageAlertView()->title(ui::ControlStateNormal), "1");
  screen->tabSelectedWithIndex(1);
  EXPECT_TRUE(screen->privateNewMessageAlertView()->isHidden());
  // Selecting the tab clears the stored count as well as hiding the badge. If the count stayed,
  // rebuilding the views would bring the badge back.
  EXPECT_EQ(manager->roomMicStatus()->needShowNewMessageNumber, 0);
}

// The private tab's unread badge stands beside its title, clear of it, and inside the tab.
TEST_F(LiveRoomScreenTest, ThePrivateBadgeLeavesItsTabTitleReadable) {
  enter();
  postSystemMessage(4, "服务器通知", 3);
  const auto badge = screen->privateNewMessageAlertView();
  ASSERT_FALSE(badge->isHidden());
  const auto tab = screen->slideSwitchView()->tabButton(1);
  ASSERT_TRUE(tab);
  const std::string title = tab->title(ui::ControlStateNormal).value_or("");
  ASSERT_EQ(title, "私聊");
  // Where the title's text is drawn: centred in its tab, with a little room around it.
  constexpr double kClearance = 2;
  const ui::Size text = ui::measureLine(title, tab->titleFont(ui::ControlStateNormal));
  // A frame is relative to its own superview, so the tab and the badge are both converted to the
  // same target before they are compared.
  const ui::Rect tabFrame = tab->convertRectTo(tab->bounds(), nullptr);
  // Example: a title 30 wide in a tab from 0 to 80 gives a left edge of 40 - 15 - 2 = 23 and a
  // width of 34, so it ends at 57. A badge at that height must lie beyond 57 or before 23, and
  // still within 0 to 80. The clearance is added at the sides, not above or below.
  const ui::Rect titleFrame{tabFrame.midX() - text.width / 2 - kClearance, tabFrame.midY() - text.height / 2,
                            text.width + 2 * kClearance, text.height};
  const ui::Rect badgeFrame = badge->convertRectTo(badge->bounds(), nullptr);
  EXPECT_FALSE(badgeFrame.intersects(titleFrame)) << "badge " << badgeFrame.minX() << ".." << badgeFrame.maxX()
                                                  << ", title " << titleFrame.minX() << ".." << titleFrame.maxX();
  EXPECT_GE(badgeFrame.minX(), tabFrame.minX());
  EXPECT_LE(badgeFrame.maxX(), tabFrame.maxX());
}

TEST_F(LiveRoomScreenTest, RebuiltViewsRestoreTheBadgeWithoutCountingALine) {
  enter();
  postSystemMessage(1, "私聊通知");
  // The count lives in the manager's mic status, not in the badge view. That is why the rebuilt
  // badge can show "1" again, and why restoring it must not go through the path that counts a new
  // line.
  ASSERT_EQ(manager->roomMicStatus()->needShowNewMessageNumber, 1);
  ASSERT_TRUE(rebuildViewsAfterAMemoryWarning());
  EXPECT_EQ(manager->roomMicStatus()->needShowNewMessageNumber, 1);
  EXPECT_FALSE(screen->privateNewMessageAlertView()->isHidden());
  EXPECT_EQ(screen->privateNewMessageAlertView()->title(ui::ControlStateNormal), "1");
}

TEST_F(LiveRoomScreenTest, KickedUserSeesAlert413AndTheChatPanelClosesWithoutSending) {
  enter();
  ASSERT_TRUE(chatPanel());
  // The panel is opened first so that closing it has a visible effect.
  screen->showChatPannelWithDisplayType(ChatPanelDisplay::kOpenedForTyping, ReceiverSource::kChosenFromList);
  // Drops the calls recorded while opening. The exact comparison below then covers the kick alone,
  // and a send would show up as an extra entry.
  chatPanel()->calls.clear();
  postSystemMessage(9, "您被管理员请出房间");
  const auto alert = alertWithTag(S::kKickedAlert);
  ASSERT_TRUE(alert);
  EXPECT_THAT(alert->messageLabel()->text(), ::testing::StartsWith("您被管理员请出房间,成为贵族,防踢防禁言"));
  // The typed text is cleared before the panel changes its display type, and nothing is sent in
  // between.
  EXPECT_EQ(chatPanel()->calls, (std::vector<std::string>{"clearInputText", "switchDisplayType(2)"}));
  EXPECT_FALSE(screen->isShowingChatView());
  // No welcome line for a kick; the notice goes to the public board.
  ASSERT_EQ(publicBoard()->lines.size(), 1u);
  EXPECT_EQ(typeOf(publicBoard()->lines[0]), 9);
  // The left button leaves the room.
  press(alert, CommandAlertView::kLeftButtonIndex);
  EXPECT_NE(navigation->topViewController(), screen);
}

// ---- Connection failures -------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, FailedLookUpsBackOffAndAskAfterFiveTries) {
  enter("12345");
  ASSERT_EQ(screenServices->casRequests.size(), 1u);
  // Each failure waits 1, 2, 4, 8, 16 s before the next try.
  for (int attempt = 0; attempt < S::kRetriesBeforeAlert; ++attempt) {
    postCasFailure("12345");
    // The wait doubles with each failure: attempt 0 gives 1 << 0 = 1 s and attempt 4 gives 16 s.
    const double delay = 1 << attempt;
    // The clock stops 0.01 s short of the deadline and then steps 0.02 s across it, which pins the
    // delay from both sides. For attempt 2 the wait is 4 s: at 3.99 s there are still three
    // requests, at 4.01 s there are four.
    loop.advance(platform::seconds(delay - 0.01));
    EXPECT_EQ(screenServices->casRequests.size(), static_cast<size_t>(attempt + 1)) << "attempt " << attempt;
    loop.advance(platform::seconds(0.02));
    EXPECT_EQ(screenServices->casRequests.size(), static_cast<size_t>(attempt + 2)) << "attempt " << attempt;
    EXPECT_TRUE(alerts().empty());
  }
  // The entry request and five retries make six. This further failure asks the user instead of
  // scheduling another try, and the long advance below shows that no retry is left running behind
  // the alert.
  postCasFailure("12345");
  const auto alert = alertWithTag(S::kDisconnectAlert);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->titleLabel()->text(), "您的网络不给力,请重试");
  loop.advance(platform::seconds(120));
  EXPECT_EQ(screenServices->casRequests.size(), 6u);
  // "重试" starts again from the first delay.
  press(alert, CommandAlertView::kRightButtonIndex);
  // The button sends the seventh request at once, without a delay. The next failure then waits 1
  // s, not the 32 s that further doubling would give.
  EXPECT_EQ(screenServices->casRequests.size(), 7u);
  postCasFailure("12345");
  loop.advance(platform::seconds(1.01));
  EXPECT_EQ(screenServices->casRequests.size(), 8u);
}

TEST_F(LiveRoomScreenTest, AChatServerLoginResetsTheRetryCount) {
  enter("12345");
  // Two failures in a row with no time passing: the count rises when a failure is reported, not
  // when its retry runs.
  postCasFailure("12345");
  postCasFailure("12345");
  EXPECT_EQ(screen->connectRetryCount(), 2);
  // Without this reset the next failure would be the third and wait 4 s; from zero it waits 1 s.
  platform::NotificationCenter::defaultCenter().post(QVLiveCASLoginSuccessNotificationName);
  EXPECT_EQ(screen->connectRetryCount(), 0);
}

TEST_F(LiveRoomScreenTest, LeavingCancelsAPendingRetry) {
  enter("12345");
  postCasFailure("12345");
  screen->onClickedShutdownButton();
  // The retry was due after 1 s, so ten seconds would have shown it if leaving had not cancelled
  // it.
  loop.advance(platform::seconds(10));
  EXPECT_EQ(screenServices->casRequests.size(), 1u);
}

TEST_F(LiveRoomScreenTest, NoNetworkAtTheChatServerAnswerRetries) {
  enter("12345");
  // The network goes after the entry look-up but before its answer. The screen checks the network
  // again when the answer comes, opens no session and takes the same 1 s retry as a failed
  // look-up.
  screenServices->networkKind = LiveRoomScreenServices::kNone;
  postCasAnswer("12345");
  EXPECT_TRUE(services->sessions.empty());
  loop.advance(platform::seconds(1.01));
  EXPECT_EQ(screenServices->casRequests.size(), 2u);
}

TEST_F(LiveRoomScreenTest, PasswordRefusalAsksAndRetriesWithTheTypedPassword) {
  enter("12345");
  postCasAnswer("12345");
  ASSERT_EQ(services->sessions.size(), 1u);
  // No text comes with the refusal, so the alert's title is chosen by the type.
  screen->dealDisconnectFromSrvWithType(S::kPasswordNeeded, std::nullopt);
  auto alert = alertWithTag(S::kPasswordAlert);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->titleLabel()->text(), "该房间需要密码才可进入哦，快输入密码吧");
  std::shared_ptr<ui::TextField> field;
  // The field is found by its type among the content view's children. If there were several, the
  // last one would be used.
  for (const auto& view : alert->contentView()->subviews()) {
    if (auto f = std::dynamic_pointer_cast<ui::TextField>(view)) field = f;
  }
  ASSERT_TRUE(field);
  field->setText("x");
  // The right button stores the text on the room item and in the manager under the room's id, then
  // opens the session again, which makes the second one.
  press(alert, CommandAlertView::kRightButtonIndex);
  EXPECT_EQ(screen->roomItem()->roomPwd, "x");
  EXPECT_EQ(manager->loadUserInputedRoomPwdWithRoomID("12345"), "x");
  EXPECT_EQ(services->sessions.size(), 2u);  // the session was opened again
  // A refusal after a password was typed changes the title to say that it was wrong. The alert is
  // looked up again because the first one was answered.
  screen->dealDisconnectFromSrvWithType(S::kPasswordNeeded, std::nullopt);
  alert = alertWithTag(S::kPasswordAlert);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->titleLabel()->text(), "密码输入错误，请重试");
}

TEST_F(LiveRoomScreenTest, ARefusalWithTextShowsItWithOneButton) {
  enter("12345");
  // The given text becomes the title. The refusal is also logged with the room id in value 1.
  screen->dealDisconnectFromSrvWithType(5, std::string("获取媒体服务信息失败"));
  const auto alert = alertWithTag(S::kDisconnectAlert);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->titleLabel()->text(), "获取媒体服务信息失败");
  EXPECT_FALSE(alert->middleButton()->isHidden());
  ASSERT_EQ(screenServices->logs.size(), 1u);
  EXPECT_EQ(screenServices->logs[0].code, S::kMediaInfoFailLogAction);
  EXPECT_EQ(screenServices->logs[0].value(1), "12345");
}

TEST_F(LiveRoomScreenTest, GuestsRefusedShowAlert407) {
  enter("12345");
  screen->dealDisconnectFromSrvWithType(S::kGuestsRefused, std::nullopt);
  ASSERT_TRUE(alertWithTag(S::kGuestLimitedAlert));
}

// ---- Login reminder -----------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, AGuestSeesTheLoginReminderAfterOneMinute) {
  enter();
  loop.advance(platform::seconds(59));
  EXPECT_TRUE(alerts().empty());
  // 59 + 1.01 = 60.01 s, just past the one-minute mark. That the reminder has been shown is
  // recorded on the manager.
  loop.advance(platform::seconds(1.01));
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0]->titleLabel()->text(), "客官抱歉,您还没有登录帐号哦...");
  EXPECT_TRUE(manager->isAlertLoginShowed());
}

TEST_F(LiveRoomScreenTest, TheLoginReminderNeverComesWhileTheKeyboardIsUp) {
  enter();
  ASSERT_TRUE(chatPanel());
  chatPanel()->keyboardShown = true;
  // The minute ends while the keyboard is up. The reminder is dropped at that moment, not
  // postponed, so lowering the keyboard and waiting two more minutes brings nothing.
  loop.advance(platform::seconds(61));
  chatPanel()->keyboardShown = false;
  loop.advance(platform::seconds(120));
  EXPECT_TRUE(alerts().empty());
}

TEST_F(LiveRoomScreenTest, ALoggedInUserGetsNoReminder) {
  screenServices->loggedIn = true;
  enter();
  loop.advance(platform::seconds(120));
  EXPECT_TRUE(alerts().empty());
}

// ---- Video area and control overlay --------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, ATapOnTheVideoShowsTheOverlayWhichHidesAfterFiveSeconds) {
  enter();
  ASSERT_TRUE(screen->mediaViewController());
  EXPECT_EQ(screen->mediaViewController()->parentViewController(), screen);
  const auto bar = screen->viewTopControlBackground();
  // The bar is hidden by its position: a negative y keeps it above the top edge, and showing it
  // slides it down to 0.
  EXPECT_LT(bar->frame().y(), 0);
  platform::NotificationCenter::defaultCenter().post(QVTapGestureNotificationName);
  loop.advance(platform::seconds(S::kControlAnimationSeconds + 0.01));
  EXPECT_TRUE(screen->isShowingOnMicUserInfoPannel());
  EXPECT_EQ(bar->frame().y(), 0);
  // Shown at +0.3 s, the timer fires at +5.3 s and the hiding move ends 0.3 s later.
  loop.advance(platform::seconds(S::kControlTimerSeconds - 0.02));
  // The clock stands at 0.31 + 4.98 = 5.29 s after the tap, just short of the timer at 5.3 s.
  EXPECT_TRUE(screen->isShowingOnMicUserInfoPannel());
  // Another 0.33 s brings the clock to 5.62 s, past the end of the hiding move at 5.6 s.
  loop.advance(platform::seconds(0.02 + S::kControlAnimationSeconds + 0.01));
  EXPECT_FALSE(screen->isShowingOnMicUserInfoPannel());
  EXPECT_LT(bar->frame().y(), 0);
}

TEST_F(LiveRoomScreenTest, TheVideoCountSetsTheVideoAreasPages) {
  enter();
  platform::NotificationCenter::defaultCenter().post(platform::Notification{
      QVLiveVideoTypeCountChangedNotificationName, nullptr, platform::UserInfo{{"kVideoTypeCountChangedKey", 2}}, {}});
  EXPECT_EQ(screen->mediaViewController()->mediaPlayerNumber(), 2);
}

TEST_F(LiveRoomScreenTest, TheVideoAreaHandsChatServerLossesToTheScreen) {
  enter("12345");
  // The type and text arrive in a dictionary. Type 2 with an empty text ends at the same password
  // alert as a direct refusal with kPasswordNeeded.
  screen->mediaViewController()->didDisconnectCASSessionWithDict(
      {{keyCasSessionProtocalDiconnectTypeKey, 2}, {keyCasSessionProtocalMsgKey, std::string()}});
  EXPECT_TRUE(alertWithTag(S::kPasswordAlert));
}

// ---- Leaving ----------------------------------------------------------------------------------------------

TEST_F(LiveRoomScreenTest, LeavingPopsTheScreenClosesThePlayersAndLogsTheStay) {
  // Created before the screen leaves, so that it is listening when the players report that they
  // have closed.
  NotificationLog closed({QVLivePlayerHasClosedNotificationName});
  enter("12345");
  postCasAnswer("12345");
  ASSERT_TRUE(services->session());
  screenServices->now += 42'000;
  screen->onClickedShutdownButton();
  // Lets the pop finish before the top of the stack is checked.
  loop.runUntilIdle();
  EXPECT_NE(navigation->topViewController(), screen);
  EXPECT_TRUE(services->session()->closed);
  EXPECT_EQ(closed.count(QVLivePlayerHasClosedNotificationName), 1u);
  ASSERT_EQ(screenServices->logs.size(), 1u);
  EXPECT_EQ(screenServices->logs[0].code, S::kStayLogAction);
  EXPECT_EQ(screenServices->logs[0].value(0), "12345");
  EXPECT_EQ(screenServices->logs[0].value(1), "42000");
}

TEST_F(LiveRoomScreenTest, LeavingWithAPopLayerPopsThatManyScreens) {
  navigation->customPushViewController(std::make_shared<ui::ViewController>(), false);
  navigation->customPushViewController(std::make_shared<ui::ViewController>(), false);
  loop.runUntilIdle();
  // The pop layer is 3. The first screen, the two plain ones and this room make four, so leaving
  // removes the room and both plain screens: 4 - 3 = 1. The layer is then back at 0.
  screen = QVLiveRoomViewController::make(room("205811"), std::nullopt, 3, manager, screenServices);
  navigation->customPushViewController(screen, false);
  loop.runUntilIdle();
  ASSERT_EQ(navigation->viewControllers().size(), 4u);
  screen->onClickedShutdownButton();
  loop.advance(platform::seconds(1));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_EQ(screen->layer(), 0);
}

TEST_F(LiveRoomScreenTest, InPlaceSwitchIgnoresAnEmptyRoomAndTakesAGivenOne) {
  enter("12345");
  // A null room and a room with an empty id are both ignored before anything changes, so the stay
  // in 12345 goes on.
  screen->loadingPushNotificationRoomItem(nullptr);
  auto empty = room("");
  screen->loadingPushNotificationRoomItem(empty);
  EXPECT_EQ(screen->roomItem()->roomId, "12345");
  screen->loadingServiceCenterRoom();
  EXPECT_EQ(screen->roomItem()->roomId, S::kServiceRoomId);
  EXPECT_EQ(screen->roomNameLabel()->text(), S::kServiceRoomName);
  EXPECT_EQ(manager->currentRoomID(), S::kServiceRoomId);
  // The in-place switch makes its own look-up for the new room; the last request recorded is for
  // the service room.
  EXPECT_EQ(screenServices->casRequests.back(), S::kServiceRoomId);
  // Only the switch to the service room ended a stay: the ignored ones logged nothing.
  ASSERT_EQ(screenServices->logs.size(), 1u);
  EXPECT_EQ(screenServices->logs[0].code, S::kStayLogAction);
  EXPECT_EQ(screenServices->logs[0].value(0), "12345");
}

}  // namespace
}  // namespace livetest

namespace livetest {
namespace {

using S = QVLiveRoomViewController;

// Starts a room with two gifts in the catalogue: an ordinary one, and one that is also listed as a
// super gift and so plays from an animation file instead of its icon. The lists are filled before
// enter(), so they are in place whenever the screen reads them.
class LiveRoomScreenGifts : public LiveRoomScreenTest {
 protected:
  void SetUp() override {
    LiveRoomScreenTest::SetUp();
    GiftItem rose;
    rose.gift_baseGoodId = "101";
    rose.gift_Name = "玫瑰";
    rose.gift_Icon = "http://gifts/rose.png";
    // The price is text, and the gift log multiplies it by the count. The rocket is copied from
    // the rose and keeps this price.
    rose.gift_Price = "10";
    screenServices->catalogue["101"] = rose;
    GiftItem rocket = rose;
    rocket.gift_baseGoodId = "900";
    rocket.gift_Name = "火箭";
    rocket.gift_Icon = "http://gifts/rocket.png";
    screenServices->catalogue["900"] = rocket;
    screenServices->superGifts = {rocket};
    enter();
  }

  // The default sender is someone other than the user. Tests of the user's own gifts pass
  // screenServices->userId.
  void gift(const std::string& giftId, int count, const std::string& sender = "20002") {
    postGift(giftId, count, sender);
  }

  // Reports a finished download, with 0 for success and another code for failure. The
  // "/downloaded/" prefix differs from the "/cache/" one, so a queued item shows where its picture
  // came from. The pointer is converted to a const one on purpose: std::any is read back by exact
  // type, and a non-const pointer would be a different type.
  void iconDownloaded(const std::string& url, int errorCode) {
    auto item = std::make_shared<ImageDownloadOperationItem>();
    item->imageUrl = url;
    item->imagePath = "/downloaded/" + url;
    platform::NotificationCenter::defaultCenter().post(
        kImageDownloadNotification, nullptr,
        {{kImageDownloadItemKey, std::shared_ptr<const ImageDownloadOperationItem>(item)},
         {kImageDownloadErrorCodeKey, errorCode}});
  }

  // Returns a copy, so a caller must ask again after each new event. The list is also empty when
  // the screen's play manager is not the placeholder.
  [[nodiscard]] std::vector<PlayItem> queued() const {
    const auto player = std::dynamic_pointer_cast<PlaceholderAnimationPlayManager>(screen->animationPlayManager());
    return player ? player->items : std::vector<PlayItem>{};
  }
};

TEST_F(LiveRoomScreenGifts, ARatedCountFromAnotherUserWithTheIconCachedQueuesAPuzzle) {
  screenServices->cachedImages.insert("http://gifts/rose.png");
  // 33 is a count that earns the puzzle, while 32 in the next test does not. As the icon is
  // already cached, the item is queued at once with the cached path.
  gift("101", 33);
  const auto items = queued();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].aType, 1);
  EXPECT_EQ(items[0].aCount, 33);
  EXPECT_EQ(items[0].aPath, "/cache/http://gifts/rose.png");
  EXPECT_EQ(items[0].gift_Icon, "http://gifts/rose.png");
  EXPECT_EQ(items[0].userName, "张三");
  // The gift is also written to the public board, separately from its animation.
  EXPECT_EQ(publicBoard()->count("loadJsData(1)"), 1u);
}

TEST_F(LiveRoomScreenGifts, AnOrdinaryCountFliesOnlyTheUsersOwnGiftWhileThePanelIsOpen) {
  screenServices->cachedImages.insert("http://gifts/rose.png");
  // The icon is cached and the gift is known, so the sender and the panel are what decide in the
  // three sends here. The first fails on the sender, the second on the closed panel, and the third
  // meets both conditions.
  gift("101", 32);  // another user
  EXPECT_TRUE(queued().empty());
  gift("101", 32, screenServices->userId);  // own, panel closed
  EXPECT_TRUE(queued().empty());
  screen->setIsShowingGiftView(true);
  bool flew = false;
  // Replacing the factory is how the test sees the flight: flew becomes true when the screen asks
  // for the view. The flight does not pass through the play queue, which stays empty.
  RoomPanelMaker::shared().userGiftAnimationView = [&flew](const ui::Rect& frame) {
    flew = true;
    return std::make_shared<PlaceholderUserGiftAnimationView>(frame);
  };
  gift("101", 32, screenServices->userId);
  EXPECT_TRUE(flew);
  EXPECT_TRUE(queued().empty());
}

TEST_F(LiveRoomScreenGifts, TheUsersOwnGiftIsLoggedWithItsValue) {
  gift("101", 3, screenServices->userId);
  ASSERT_EQ(screenServices->logs.size(), 1u);
  const auto& log = screenServices->logs[0];
  EXPECT_EQ(log.code, S::kGiftLogAction);
  // The fourth value is the gift's worth: count 3 times price 10 gives "30".
  EXPECT_EQ(log.values, (FakeScreenServices::LogValues{"12345", "101", "3", "30", "880001", "玫瑰"}));
  gift("555", 3, screenServices->userId);  // not in the catalogue: no record, still offered
  EXPECT_EQ(screenServices->logs.size(), 1u);
}

TEST_F(LiveRoomScreenGifts, ASuperGiftPlaysItsAnimationFileOrStartsItsDownload) {
  gift("900", 33);
  // The file is not there yet, so this send starts a download and queues nothing. The second send
  // finds the file and plays it as type 0, from a path built with the gift's id.
  EXPECT_TRUE(queued().empty());
  EXPECT_EQ(screenServices->resourceDownloads, std::vector<std::string>{"900"});
  screenServices->superGiftFiles.insert("900");
  gift("900", 33);
  const auto items = queued();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].aType, 0);
  EXPECT_EQ(items[0].aPath, "/gifts/900.gif");
}

TEST_F(LiveRoomScreenGifts, SendsWaitingForOneIconEachQueueOnceItArrivesAndNotAgainLater) {
  gift("101", 33);
  gift("101", 66);
  // Both sends need the same picture, so the second joins the wait for the first download instead
  // of starting another.
  EXPECT_EQ(screenServices->imageDownloads, std::vector<std::string>{"http://gifts/rose.png"});
  EXPECT_TRUE(queued().empty());
  iconDownloaded("http://other/icon.png", 0);  // not started by this screen
  EXPECT_TRUE(queued().empty());
  iconDownloaded("http://gifts/rose.png", 0);
  // One finished download releases both sends in the order they were made. The path comes from the
  // download item, not from the cache.
  auto items = queued();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].aCount, 33);
  EXPECT_EQ(items[1].aCount, 66);
  EXPECT_EQ(items[0].aPath, "/downloaded/http://gifts/rose.png");
  // A later download of the same picture (for another screen) queues nothing here.
  iconDownloaded("http://gifts/rose.png", 0);
  EXPECT_EQ(queued().size(), 2u);
}

TEST_F(LiveRoomScreenGifts, AFailedIconDownloadDropsTheWaitingSends) {
  gift("101", 99);
  iconDownloaded("http://gifts/rose.png", -1);
  EXPECT_TRUE(queued().empty());
  // The failure also ended the wait for this address, so the same gift starts a second download
  // instead of waiting for one that is over.
  gift("101", 99);  // asks again
  EXPECT_EQ(screenServices->imageDownloads.size(), 2u);
}

TEST_F(LiveRoomScreenGifts, AGiftTheCatalogueLacksIsNotAnimated) {
  // With the icon cached and a count of 33, the gift would otherwise be animated, so the missing
  // catalogue entry is the one thing that stops it.
  screenServices->cachedImages.insert("http://gifts/rose.png");
  gift("404", 33);
  EXPECT_TRUE(queued().empty());
}

}  // namespace
}  // namespace livetest

namespace livetest {
namespace {

using S = QVLiveRoomViewController;

// The sender is left for the caller to set, as the test of the user's own line does.
std::shared_ptr<SendMessageItem> line(const std::string& text, bool isPrivate) {
  auto item = std::make_shared<SendMessageItem>();
  item->message = text;
  item->isPrivate = isPrivate;
  return item;
}

TEST_F(LiveRoomScreenTest, ChatLinesGoToTheirBoardAndPrivateOnesAlwaysMarkTheBadge) {
  enter();
  // The line travels as the notification's object, not inside a dictionary.
  auto post = [](const std::shared_ptr<SendMessageItem>& item) {
    platform::NotificationCenter::defaultCenter().post(kNewMsgRecv, item);
  };
  // A notice without its line shows nothing.
  platform::NotificationCenter::defaultCenter().post(kNewMsgRecvNotification);
  post(line("大家好", false));
  EXPECT_EQ(publicBoard()->count("loadJsData(4)"), 1u);
  // The private tab is already selected when the private line arrives, and the badge still
  // appears.
  screen->tabSelectedWithIndex(1);
  post(line("悄悄话", true));
  EXPECT_EQ(privateBoard()->count("loadJsData(4)"), 1u);
  EXPECT_FALSE(screen->privateNewMessageAlertView()->isHidden());
}

TEST_F(LiveRoomScreenTest, TheServersCopyOfTheUsersOwnLineIsNotShownAgain) {
  enter();
  auto post = [](const std::shared_ptr<SendMessageItem>& item) {
    platform::NotificationCenter::defaultCenter().post(kNewMsgRecv, item);
  };
  // The chat input's echo of the user's line (from "0").
  screen->chatMessageDidSent(line("我来了", false));
  auto from = [](const std::string& userId) {
    auto user = std::make_shared<UserItem>();
    user->userID = userId;
    return user;
  };
  // The server's copy carries the user's own id and the same text as the echo; the line after it
  // differs in both.
  auto own = line("我来了", false);
  own->srcUserItem = from(screenServices->userId);
  post(own);
  auto other = line("欢迎", false);
  other->srcUserItem = from("880001");
  post(other);
  std::vector<std::string> shown;
  // A board can hold system dictionaries as well as chat lines, so the lines are filtered by type.
  // The user's text must then appear once, from the echo.
  for (const auto& l : publicBoard()->lines) {
    if (const auto* m = std::get_if<std::shared_ptr<const SendMessageItem>>(&l.data)) shown.push_back((*m)->message);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"我来了", "欢迎"}));
}

TEST_F(LiveRoomScreenTest, AGuestsActionsEndAtTheLoginAlertAndNobodyAimsAtThemselves) {
  enter();
  // A null target means the action is aimed at nobody, so the login alone decides. For a guest the
  // check also raises the login alert. Once logged in, null passes and the user's own id is turned
  // away.
  EXPECT_FALSE(screen->canContinueForLoginStatus(nullptr));
  EXPECT_TRUE(alertWithTag(S::kLoginAlert));
  screenServices->loggedIn = true;
  auto self = std::make_shared<UserItem>();
  self->userID = screenServices->userId;
  EXPECT_FALSE(screen->canContinueForLoginStatus(self));
  auto other = std::make_shared<UserItem>();
  other->userID = "880001";
  EXPECT_TRUE(screen->canContinueForLoginStatus(other));
  EXPECT_TRUE(screen->canContinueForLoginStatus(nullptr));
}

TEST_F(LiveRoomScreenTest, WeekRankBadgesLoadOnlyNamesTheBundleRuleAccepts) {
  enter();
  ASSERT_TRUE(screen->roomWeekRankListView());
  EXPECT_TRUE(screen->roomWeekRankListView()->isHidden());
  auto performer = std::make_shared<UserItem>();
  // The first suffix is a plain number and the second contains path separators. Both entries get a
  // row, and the refused one just has no image.
  performer->rankList = {RankItem{"", "room_weekRankMark_1", "http://gifts/a.png"},
                         RankItem{"", "room_weekRankMark_../../etc/passwd", "http://gifts/b.png"}};
  screen->refreshUserRankPkStateWithItem(performer);
  const auto list = screen->roomWeekRankListView();
  EXPECT_FALSE(list->isHidden());
  ASSERT_EQ(list->subviews().size(), 2u);
  EXPECT_EQ(list->frame().height(), 60);
  const auto accepted = std::dynamic_pointer_cast<ui::ImageView>(list->subviews()[0]);
  const auto refused = std::dynamic_pointer_cast<ui::ImageView>(list->subviews()[1]);
  ASSERT_TRUE(accepted && refused);
  // An image comes from the accepted name alone. The refused name does not fall back to the
  // picture address given with it.
  EXPECT_TRUE(accepted->image());
  EXPECT_FALSE(refused->image());
  // An empty list keeps the rows; no performer hides the list.
  performer->rankList.clear();
  screen->refreshUserRankPkStateWithItem(performer);
  EXPECT_EQ(list->subviews().size(), 2u);
  screen->refreshUserRankPkStateWithItem(nullptr);
  EXPECT_TRUE(list->isHidden());
}

TEST_F(LiveRoomScreenTest, AGuestTouchingTheChatInputGetsTheLoginReminderAtOnce) {
  enter();
  screen->shadowTextFieldDidSelected();
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0]->titleLabel()->text(), "客官抱歉,您还没有登录帐号哦...");
  // The one-minute reminder does not come on top of it.
  press(alerts()[0], CommandAlertView::kLeftButtonIndex);
  // Two minutes cover the moment the timed reminder was due. Having been shown once on touch, it
  // does not come again.
  loop.advance(platform::seconds(120));
  EXPECT_TRUE(alerts().empty());
}

}  // namespace
}  // namespace livetest

namespace livetest {
namespace {

// Fills in both people, since a world gift names its giver and receiver. The giver's name is also
// the date text, so gifts from different givers differ in two fields.
std::shared_ptr<const PresentGoodsItem> worldGift(const std::string& giver) {
  auto item = std::make_shared<PresentGoodsItem>();
  item->srcUserItem = std::make_shared<UserItem>();
  item->srcUserItem->userID = "1";
  item->srcUserItem->userName = giver;
  item->dstUserItem = std::make_shared<UserItem>();
  item->dstUserItem->userID = "2";
  item->dstUserItem->userName = "主播";
  item->baseGoodId = "101";
  item->goodNumber = 1;
  item->presentDateDesc = giver;
  return item;
}

// Takes a pointer to const so that the std::any in the dictionary holds exactly that type,
// whatever the caller built.
void postWorldGift(const std::shared_ptr<const PresentGoodsItem>& item) {
  platform::NotificationCenter::defaultCenter().post(QVLiveGotPresentMessageNotificationName, nullptr,
                                                     {{LIVEMANAGER_PRESENT_ITEM_KEY, item}});
}

TEST_F(LiveRoomScreenTest, AWorldGiftStartsTheRollingNewsInItsStrip) {
  enter();
  // The view is made when the first world gift arrives, not on entry.
  EXPECT_FALSE(screen->rollingView());
  postWorldGift(worldGift("甲"));
  const auto rolling = screen->rollingView();
  ASSERT_TRUE(rolling);
  EXPECT_TRUE(rolling->superview());
  // Touches pass through the strip to whatever lies beneath it.
  EXPECT_FALSE(rolling->isUserInteractionEnabled());
  postWorldGift(worldGift("乙"));
  EXPECT_EQ(screen->rollingView(), rolling);  // made once
  // An in-place switch releases the view; the next world gift makes a new one.
  screen->loadingPushNotificationRoomItem(room("23456"));
  EXPECT_FALSE(screen->rollingView());
  // The local pointer keeps the old view alive after the screen lets go, so the test can still see
  // that it was taken out of its parent.
  EXPECT_FALSE(rolling->superview());
  postWorldGift(worldGift("丙"));
  ASSERT_TRUE(screen->rollingView());
  // The old view is still held here, so the new one cannot have been given the same address and
  // the comparison is reliable.
  EXPECT_NE(screen->rollingView(), rolling);
}

TEST_F(LiveRoomScreenTest, TheChatModeSelectsItsBoardThroughTheTabStrip) {
  enter();
  ASSERT_TRUE(screen->slideSwitchView());
  // The mode is sent as a bare string in the place where other notifications carry a dictionary.
  auto post = [](const std::string& mode) {
    platform::NotificationCenter::defaultCenter().post(
        platform::Notification{ChatModeNeedChangedNotification, nullptr, mode, {}});
  };
  post("2");
  loop.advance(platform::seconds(1));
  EXPECT_EQ(screen->selectedViewController(), screen->privateChatWebViewController());
  post("3");
  // Mode "3" arrives with the private board selected and leaves it selected; "1" then goes back to
  // the public one.
  loop.advance(platform::seconds(1));
  EXPECT_EQ(screen->selectedViewController(), screen->privateChatWebViewController());
  post("1");
  loop.advance(platform::seconds(1));
  EXPECT_EQ(screen->selectedViewController(), screen->publicChatWebViewController());
  EXPECT_EQ(screen->viewOfTab(*screen->slideSwitchView(), 4), nullptr);
  EXPECT_EQ(screen->numberOfTab(*screen->slideSwitchView()), 4u);
}

}  // namespace
}  // namespace livetest

namespace livetest {
namespace {

using S = QVLiveRoomViewController;

// Gives null when the top screen is not a placeholder, so callers assert on the result before
// reading its label and parameters.
std::shared_ptr<PlaceholderScreen> topPlaceholder(const std::shared_ptr<QVNavigationController>& navigation) {
  return std::dynamic_pointer_cast<PlaceholderScreen>(navigation->topViewController());
}

TEST_F(LiveRoomScreenTest, RechargeOpensTheChooserOrThePurchaseScreenByTheUsersPage) {
  enter("12345");
  screen->onRechargeBtnClicked();
  EXPECT_TRUE(alertWithTag(S::kLoginAlert));  // a guest
  screenServices->loggedIn = true;
  // "0" leads to the screen for choosing a way to pay. The empty value set further down leads
  // straight to the purchase screen.
  screenServices->user.isIAPPage = "0";
  screen->enterRechargePageWithKuvCoins("6000");
  loop.advance(platform::seconds(1));
  auto shown = topPlaceholder(navigation);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->label, "recharge mode");
  EXPECT_EQ(shown->parameters[0], "12345");
  EXPECT_EQ(shown->parameters[2], "6000");
  // Returns to the room, so the second screen opens from the same place as the first.
  navigation->customPopViewControllerWithLevel(1, false);
  screenServices->user.isIAPPage = "";
  screen->onRechargeBtnClicked();
  loop.advance(platform::seconds(1));
  shown = topPlaceholder(navigation);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->label, "recharge IAP");
}

TEST_F(LiveRoomScreenTest, TheServiceOfferSwitchesRoomsOrSaysTheUserIsThere) {
  enter("12345");
  screen->onServiceBtnClicked();
  const auto offer = alertWithTag(S::kServiceRoomAlert);
  ASSERT_TRUE(offer);
  press(offer, CommandAlertView::kRightButtonIndex);
  EXPECT_EQ(screen->roomItem()->roomId, S::kServiceRoomId);
  // The user is in the service room by now, so the same button shows a plain notice with tag 0
  // instead of the offer. One alert in total means the answered offer is gone.
  screen->onServiceBtnClicked();
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0]->tag(), 0);
  EXPECT_THAT(alerts()[0]->messageLabel()->text(), ::testing::StartsWith("您当前正在客服房间中！"));
}

TEST_F(LiveRoomScreenTest, AKickedUsersNobilityAnswerStopsTheRoomBeforeTheVipCentre) {
  enter("12345");
  // Opens a session first, so there is something for the nobility answer to stop.
  postCasAnswer("12345");
  ASSERT_TRUE(services->session());
  postSystemMessage(9, "您被请出房间");
  press(alertWithTag(S::kKickedAlert), CommandAlertView::kRightButtonIndex);
  const auto vip = topPlaceholder(navigation);
  ASSERT_TRUE(vip);
  EXPECT_EQ(vip->label, "VIP");
  EXPECT_EQ(vip->parameters[2], "2");
  EXPECT_TRUE(services->session()->closed);
  // Stopping the room drops the mic status along with the session, so code that runs afterwards
  // must expect null here.
  EXPECT_EQ(manager->roomMicStatus(), nullptr);
}

TEST_F(LiveRoomScreenTest, ServiceAccountsAreFiveCharactersBeginningWith20) {
  // "20581" meets both rules. "205811" begins with 20 but has six characters, "30581" has the
  // right length but the wrong start, and no id at all is refused too.
  EXPECT_TRUE(S::isServiceAccount(std::string("20581")));
  EXPECT_FALSE(S::isServiceAccount(std::string("205811")));
  EXPECT_FALSE(S::isServiceAccount(std::string("30581")));
  EXPECT_FALSE(S::isServiceAccount(std::nullopt));
}

}  // namespace
}  // namespace livetest

namespace livetest {
namespace {

using S = QVLiveRoomViewController;

// Prepares what these tests share: the service room, the failed recharge and a logged-in session.
// Each test sets the user's standing first and picks who holds the microphones, and those two
// decide whether the message goes out.
class LiveRoomScreenService : public LiveRoomScreenTest {
 protected:
  // Enters the service room from a failed recharge; its microphones hold these performers.
  void enterWithMics(LiveChatSession::MicList mics) {
    screen = QVLiveRoomViewController::make(room("205811"), std::nullopt, 2, manager, screenServices);
    // Set before the push, so the screen knows where the user came from while it is entering the
    // room.
    screen->setIsFromRechargeFailed(true);
    navigation->customPushViewController(screen, false);
    loop.runUntilIdle();
    postCasAnswer("205811");
    ASSERT_TRUE(services->session());
    // The performers are in place before the login and the list-changed notice, so the screen
    // finds them when it looks. Setting them later would let it see the microphones without them.
    services->session()->mics = std::move(mics);
    services->session()->loginSucceeds();
    platform::NotificationCenter::defaultCenter().post(kUserListOnMicChangedNotification);
    // Runs the timers due within the next 1.5 s before the caller checks anything.
    loop.advance(platform::seconds(1.5));
  }
};

TEST_F(LiveRoomScreenService, AServiceAccountOnTheRightMicrophoneGetsTheMessage) {
  screenServices->user.redDiamondLevel = 2;
  NotificationLog moved({ChangeRightMicToCurrentMicNotificationName});
  // "880001" on microphone 0 is no service account and "20581" on microphone 1 is, so the screen
  // moves to index 1 and sends to that id.
  enterWithMics({mic(0, "880001", "205811"), mic(1, "20581", "205811")});
  EXPECT_EQ(moved.count(ChangeRightMicToCurrentMicNotificationName), 1u);
  EXPECT_EQ(manager->currentMicIndex(), 1);
  EXPECT_EQ(services->log->count("session1.sendMessage(" + std::string(S::kServiceMessage) + ",20581,1)"), 1u);
  // The message is private: the screen turns to the private tab and shows the sent line on that
  // board.
  EXPECT_EQ(screen->selectedViewController(), screen->privateChatWebViewController());
  EXPECT_EQ(privateBoard()->count("loadJsData(4)"), 1u);
}

TEST_F(LiveRoomScreenService, NoMessageWithoutStandingOrWithoutAServiceAccount) {
  // The microphones are the same as in the test above. Red diamond level 1 instead of 2 is the
  // difference, and it is not enough.
  screenServices->user.redDiamondLevel = 1;
  enterWithMics({mic(0, "880001", "205811"), mic(1, "20581", "205811")});
  EXPECT_TRUE(services->log->starting("session1.sendMessage").empty());
}

TEST_F(LiveRoomScreenService, ASixCharacterIdIsNoServiceAccount) {
  screenServices->user.nobility = 3;
  // "205811" begins with 20 but is one character too long, so the holder of the only microphone is
  // not taken for a service account.
  enterWithMics({mic(0, "205811", "205811")});
  EXPECT_TRUE(services->log->starting("session1.sendMessage").empty());
}

}  // namespace
}  // namespace livetest
