// The room screen's voice input, song requests, user pop-up, "more" tab, touch filter and shadow.
#include <gtest/gtest.h>

#include <numbers>

#include "LiveRoomScreenFixture.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserItem.h"
#include "platform/Analytics.h"
#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopTipView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "screens/QVSlideSwitchView.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/SendMessageItem.h"

namespace livetest {
namespace {

namespace ui = platform::ui;
using S = QVLiveRoomViewController;

// The texts of the shown labels under `view`, depth first.
std::vector<std::string> shownTexts(const std::shared_ptr<ui::View>& view) {
  // A hidden view ends the walk, so a label below a hidden parent is left out even when its own
  // flag says visible. A null view gives an empty list, which looks the same as a view without
  // texts. A parent's text comes before its children's, and siblings follow subview order, so the
  // expected lists in the tests depend on that order.
  std::vector<std::string> texts;
  if (!view || view->isHidden()) return texts;
  if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) texts.push_back(label->text());
  for (const auto& child : view->subviews()) {
    auto more = shownTexts(child);
    texts.insert(texts.end(), more.begin(), more.end());
  }
  return texts;
}

// Counts the "LoadingTransform" entries logged since the shared log was last cleared, so a test
// that needs an exact number clears it first. The expectations in the loop also fail the calling
// test when a counted step has the wrong length or curve, even if the count is right.
size_t waitStepsLogged() {
  size_t steps = 0;
  for (const auto& entry : ui::AnimationLog::shared().entries()) {
    if (entry.name != "LoadingTransform") continue;
    EXPECT_DOUBLE_EQ(entry.duration, S::kVoiceWaitStepSeconds);
    EXPECT_EQ(entry.curve, "linear");
    ++steps;
  }
  return steps;
}

// Sets nothing but the id, and each call makes a new object, so the tests below recognise users by
// userID and not by pointer.
std::shared_ptr<UserItem> user(const std::string& id) {
  auto item = std::make_shared<UserItem>();
  item->userID = id;
  return item;
}

class LiveRoomScreenPanels : public LiveRoomScreenTest {
 protected:
  // A logged-in user in room 12345 with the chat panel made.
  void enterLoggedIn() {
    // The login state is set before entering, so the screen meets a logged-in user from the start.
    // A failed ASSERT in a helper leaves only the helper; the test that called it runs on.
    screenServices->loggedIn = true;
    enter();
    ASSERT_TRUE(chatPanel());
  }
  // What counts is being attached to the chat background. A holder that still exists but was taken
  // off its superview is reported as not shown.
  [[nodiscard]] bool indicatorShown() const {
    const auto holder = screen->voiceInputHUDHolderView();
    return holder && holder->superview() == screen->viewChatBackground();
  }
  // Null both while the screen has made no sheet and when the controller is of another type, so
  // tests assert the result before using it.
  [[nodiscard]] std::shared_ptr<PlaceholderRequestSongSheet> songSheet() const {
    return std::dynamic_pointer_cast<PlaceholderRequestSongSheet>(screen->requestSongViewController());
  }
  [[nodiscard]] std::shared_ptr<PlaceholderGiftPanel> giftPanel() const {
    return std::dynamic_pointer_cast<PlaceholderGiftPanel>(screen->giftViewController());
  }
  // Runs the success callback of the latest "roomInfo" request directly. A test can call this more
  // than once to let the room change between ordinary and song room.
  void answerRoomInfo(bool songRoom) {
    auto info = room("12345");
    info->isInRequestSongType = songRoom;
    const auto* request = screenServices->last("roomInfo");
    ASSERT_TRUE(request);
    request->ok(roomsResponse({info}));
  }
};

// ---- Voice input -----------------------------------------------------------------------------------

TEST_F(LiveRoomScreenPanels, VoiceInputMutesThePlayersAndShowsEachStageUntilItEnds) {
  // Walks through one whole voice input: prepare, collect, analyse, end. Sound and chat panel
  // touches are taken away at prepare and given back at the end, while the stages between change
  // what the indicator shows.
  enterLoggedIn();
  const auto panelView = chatPanel()->view();
  screen->voiceCollectWillPrepareWithController();
  EXPECT_TRUE(indicatorShown());
  // While preparing, the turning icon is the only sign of life. The check on the line above
  // matters here, because a missing indicator would also give an empty list.
  EXPECT_TRUE(shownTexts(screen->voiceInputHUDHolderView()).empty());
  EXPECT_TRUE(screen->isVoiceWaitIconRotating());
  EXPECT_FALSE(panelView->isUserInteractionEnabled());
  EXPECT_TRUE(manager->userCloseAudio());

  struct Stage {
    const char* name;
    std::function<void()> report;
    std::vector<std::string> texts;
  };
  // The stages run in this order on one screen. Going from 7 to 6 shows that the countdown is
  // rewritten in place: a leftover "(7s)" label would make the list longer than expected.
  const std::vector<Stage> stages = {
      {"collecting", [&] { screen->voiceCollectWillCollectWithController(7); }, {"正在收集语音", "(7s)"}},
      {"next second", [&] { screen->voiceCollectWillCollectWithController(6); }, {"正在收集语音", "(6s)"}},
      {"analysing", [&] { screen->voiceCollectWillAnalyzeWithController(); }, {"正在识别语音", "..."}},
      {"any other state", [&] { screen->setVoiceInputDisplayWithType(5, std::nullopt); }, {"正在识别语音", "..."}},
  };
  for (const auto& stage : stages) {
    SCOPED_TRACE(stage.name);
    stage.report();
    EXPECT_TRUE(indicatorShown());
    EXPECT_FALSE(screen->isVoiceWaitIconRotating());
    EXPECT_EQ(shownTexts(screen->voiceInputHUDHolderView()), stage.texts);
  }
  // Centred over the chat area, raised by 38 points.
  const auto chatBounds = screen->viewChatBackground()->bounds();
  // The box's centre is in the holder's coordinates but is compared with the chat area's bounds,
  // so the check also needs the holder to start at the chat area's origin. In a chat area 304
  // points high the centre lies at 304 / 2 - 38 = 114.
  const auto box = screen->voiceInputHUDHolderView()->subviews().front();
  EXPECT_DOUBLE_EQ(box->center().y, chatBounds.height() / 2 - 38);
  EXPECT_DOUBLE_EQ(box->center().x, chatBounds.width() / 2);

  screen->voiceCollectEndWithController();
  EXPECT_FALSE(indicatorShown());
  EXPECT_TRUE(panelView->isUserInteractionEnabled());
  EXPECT_FALSE(manager->userCloseAudio());
}

// After an error the end callback must still follow. The error takes the indicator down and shows
// the alert, but without the end the players would stay muted and the chat panel would ignore
// touches.
TEST_F(LiveRoomScreenPanels, AVoiceErrorHidesTheIndicatorButOnlyTheEndGivesSoundAndTouchesBack) {
  enterLoggedIn();
  screen->voiceCollectWillPrepareWithController();
  screen->voiceAnalyzeErrorWithController();
  EXPECT_FALSE(indicatorShown());
  EXPECT_FALSE(screen->isVoiceWaitIconRotating());
  ASSERT_TRUE(screen->textAlertView());
  EXPECT_EQ(shownTexts(screen->textAlertView()), std::vector<std::string>{"语音识别失败，请重试"});
  EXPECT_TRUE(manager->userCloseAudio());
  EXPECT_FALSE(chatPanel()->view()->isUserInteractionEnabled());
  screen->voiceCollectEndWithController();
  EXPECT_FALSE(manager->userCloseAudio());
  EXPECT_TRUE(chatPanel()->view()->isUserInteractionEnabled());
}

// An end without a prepare before it must be harmless. The subview count catches a holder or alert
// that would be added to, or a view removed from, the chat background.
TEST_F(LiveRoomScreenPanels, EndingWhileNoIndicatorShowsChangesNothingVisible) {
  enter();
  const auto before = screen->viewChatBackground()->subviews().size();
  screen->setVoiceInputDisplayWithType(S::kVoiceEnded, std::nullopt);
  EXPECT_FALSE(indicatorShown());
  EXPECT_EQ(screen->viewChatBackground()->subviews().size(), before);
}

TEST_F(LiveRoomScreenPanels, TheWaitIconTurnsAQuarterEachStepUntilRecordingBegins) {
  enterLoggedIn();
  // The log is shared, so steps recorded before this point would spoil the exact counts below.
  ui::AnimationLog::shared().clear();
  screen->voiceCollectWillPrepareWithController();
  // The first step starts within the prepare call, not one interval later.
  EXPECT_EQ(waitStepsLogged(), 1u);
  // Steps start at 0, 1, 2 and 3 intervals, which makes four by 3.5. Stopping half an interval
  // after the last start keeps the count away from a boundary, where rounding could decide it.
  loop.advance(platform::seconds(S::kVoiceWaitStepSeconds * 3.5));
  const size_t turning = waitStepsLogged();
  EXPECT_EQ(turning, 4u);
  screen->voiceCollectWillCollectWithController(9);
  loop.advance(platform::seconds(2));
  EXPECT_LE(waitStepsLogged(), turning + 1);  // the running step ends, no further one starts
  // The allowance of one extra step above is used up by now, so a second wait with an unchanged
  // count proves that the chain of steps has ended and was not just slow.
  const size_t stopped = waitStepsLogged();
  loop.advance(platform::seconds(2));
  EXPECT_EQ(waitStepsLogged(), stopped);
}

// ---- Song requests ---------------------------------------------------------------------------------

TEST_F(LiveRoomScreenPanels, ASongRoomWritesItsLineAndShowsTheMoreTabsSongButton) {
  enter();
  const auto more = std::dynamic_pointer_cast<PlaceholderMoreTab>(screen->roomTabMoreInfoViewController());
  ASSERT_TRUE(more);
  // The ordinary room is answered first to have something to compare with: the layout call arrives
  // without the song button, and the public board gets no system line.
  answerRoomInfo(false);
  EXPECT_EQ(more->count("loadLayoutWithEnableRqSongButton(0)"), 1u);
  EXPECT_EQ(publicBoard()->count("loadJsData(0)"), 0u);

  answerRoomInfo(true);
  EXPECT_EQ(more->count("loadLayoutWithEnableRqSongButton(1)"), 1u);
  ASSERT_EQ(publicBoard()->count("loadJsData(0)"), 1u);
  // get_if gives null when the line holds another kind of data. The any_casts need the exact
  // stored type, so codes kept as anything but int32_t would throw instead of comparing equal.
  const auto* line = std::get_if<platform::UserInfo>(&publicBoard()->lines.back().data);
  ASSERT_TRUE(line);
  EXPECT_EQ(std::any_cast<int32_t>(line->at(kNewSystemMsgIDNotificationTypeKey)), 13);
  EXPECT_EQ(std::any_cast<int32_t>(line->at(kSystemMsgIDNotificationMsgKey)), 2);
}

TEST_F(LiveRoomScreenPanels, AGuestAskingForASongGetsTheLoginAlertAndNoSheet) {
  enter();
  // The login check comes before the sheet is made: the controller is still null afterwards, not
  // merely out of sight.
  screen->onRequestSongBtnClicked();
  EXPECT_TRUE(alertWithTag(S::kLoginAlert));
  EXPECT_FALSE(screen->requestSongViewController());
}

TEST_F(LiveRoomScreenPanels, TheBoardsSongButtonOpensOneSheetOverTheMoreTab) {
  enterLoggedIn();
  screen->webChatPageRequestSongBtnClicked();
  // The tab change takes time, so the clock is moved on before the selected tab is read.
  loop.advance(platform::seconds(1));
  EXPECT_EQ(screen->selectedViewController(), screen->roomTabMoreInfoViewController());
  const auto sheet = songSheet();
  ASSERT_TRUE(sheet);
  // The screen implements several delegate interfaces, and the address of one of them can differ
  // from the screen's own. The cast makes both sides pointers to the same interface.
  EXPECT_EQ(sheet->delegate().get(), static_cast<QVRequestSongViewControllerDelegate*>(screen.get()));
  EXPECT_EQ(sheet->view()->superview(), screen->view());
  // A second request reuses the sheet. The pointer stays the same while the attach count rises to
  // 2, so attaching has to work on a sheet that was attached before.
  screen->onRequestSongBtnClicked();
  EXPECT_EQ(songSheet(), sheet);  // made once
  EXPECT_EQ(sheet->count("attachWithAnimationToHolderView"), 2u);

  // Finishing a request moves the tabs on to the private board, away from the "more" tab that
  // opening the sheet had selected.
  screen->onRequestSongFinishedWithRequestSongViewController();
  loop.advance(platform::seconds(1));
  EXPECT_EQ(screen->selectedViewController(), screen->privateChatWebViewController());
}

TEST_F(LiveRoomScreenPanels, TheSheetsRechargeAndShortfallOpenTheRechargePage) {
  enterLoggedIn();
  const std::vector<std::function<void()>> reports = {
      [&] { screen->onRechargeButtonPressedWithRequestSongViewController(); },
      [&] { screen->onLackOfChargeWithRequestSongViewController(); },
  };
  // Both reports must end on the same page. The page is popped after each round, since otherwise
  // the second round would find the first round's page on top and pass without opening anything.
  for (const auto& report : reports) {
    report();
    loop.advance(platform::seconds(1));
    const auto shown = std::dynamic_pointer_cast<PlaceholderScreen>(navigation->topViewController());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->label, "recharge IAP");
    navigation->customPopViewControllerWithLevel(1, false);
    loop.advance(platform::seconds(1));
  }
}

// ---- "More" tab and user pop-up --------------------------------------------------------------------

TEST_F(LiveRoomScreenPanels, TheMoreTabReportsToTheScreenWhichOpensTheLoginPage) {
  enter();
  const auto more = std::dynamic_pointer_cast<PlaceholderMoreTab>(screen->roomTabMoreInfoViewController());
  ASSERT_TRUE(more);
  EXPECT_EQ(more->delegate().get(), static_cast<QVRoomTabMoreInfoViewControllerDelegate*>(screen.get()));
  // The fans list button pushes nothing, so the room screen must still be on top. This also gives
  // the login step below a known starting point.
  more->delegate()->onFanslistBtnClicked();
  EXPECT_EQ(navigation->topViewController(), screen);
  more->delegate()->clickToshowLoginPage();
  loop.advance(platform::seconds(1));
  EXPECT_TRUE(std::dynamic_pointer_cast<PlaceholderRemindLogin>(navigation->topViewController()));
}

TEST_F(LiveRoomScreenPanels, ThePopUpsGiftActionOpensTheGiftPanelForThatUserAndMakesThemAContact) {
  enter();
  // No login is needed on this path: the user here is a guest and the gift panel still opens. The
  // performer strip's gift button differs, as it stops a guest with the login alert.
  screen->receiveSendGiftActionToUser(user("880001"));
  ASSERT_TRUE(giftPanel());
  EXPECT_EQ(giftPanel()->view()->superview(), screen->viewMainBackground());
  EXPECT_EQ(giftPanel()->count("loadSelectedUserItem(880001)"), 1u);
  const auto contacts = manager->getCurrentContactUserlist();
  ASSERT_FALSE(contacts.empty());
  EXPECT_EQ(contacts.front()->userID, "880001");
}

TEST_F(LiveRoomScreenPanels, ThePopUpsTextActionOpensTheChatPanelOnlyForALoggedInUser) {
  enter();
  ASSERT_TRUE(chatPanel());
  // The two halves use different ids, so a call or contact left by the refused guest attempt could
  // not be taken for the result of the second one.
  screen->receiveSendTxtActionToUser(user("880002"));
  EXPECT_TRUE(alertWithTag(S::kLoginAlert));
  EXPECT_EQ(chatPanel()->count("switchDisplayType(4)"), 0u);
  EXPECT_FALSE(screen->isShowingChatView());

  screenServices->loggedIn = true;
  screen->receiveSendTxtActionToUser(user("880003"));
  EXPECT_TRUE(screen->isShowingChatView());
  // The placeholder records calls in order, so the neighbours of the found entry give the
  // sequence: controller type, then display type, then the receiver. The earlier count of 0 shows
  // that the entry found belongs to the logged-in attempt.
  const auto& calls = chatPanel()->calls;
  const auto opened = std::find(calls.begin(), calls.end(), "switchDisplayType(4)");
  ASSERT_NE(opened, calls.end());
  EXPECT_EQ(*(opened - 1), "setControllerType(0)");  // the receiver is fixed
  EXPECT_EQ(*(opened + 1), "loadSelectedUserItem(880003)");
  EXPECT_EQ(manager->getCurrentContactUserlist().front()->userID, "880003");
}

TEST_F(LiveRoomScreenPanels, AnOwnPrivateLineMarksTheBadgeEvenOnThePrivateBoard) {
  enterLoggedIn();
  // The private board is selected first, because the badge has to appear even while the user is
  // looking at that board.
  screen->tabSelectedWithIndex(1);
  auto own = std::make_shared<SendMessageItem>();
  own->message = "你好";
  own->isPrivate = true;
  screen->chatMessageDidSent(own);
  EXPECT_EQ(privateBoard()->count("loadJsData(4)"), 1u);
  EXPECT_FALSE(screen->privateNewMessageAlertView()->isHidden());
  // The same item is sent again with the flag turned, so the board is chosen from isPrivate at the
  // time of each call.
  own->isPrivate = false;
  screen->chatMessageDidSent(own);
  EXPECT_EQ(publicBoard()->count("loadJsData(4)"), 1u);
}

// ---- Performer strip --------------------------------------------------------------------------------

size_t eventsLabelled(const std::string& name, const std::string& label) {
  // Counts over everything recorded so far. A record without a "label" attribute is skipped, which
  // is why the attribute is looked up with find and compared only when present.
  size_t n = 0;
  for (const auto& record : platform::Analytics::shared().records()) {
    const auto it = record.attributes.find("label");
    if (record.name == name && it != record.attributes.end() && it->second == label) ++n;
  }
  return n;
}

TEST_F(LiveRoomScreenPanels, ThePerformerStripsActionsAskAGuestToLogInAndNobodyAimsAtThemselves) {
  enter();
  const auto strip = std::dynamic_pointer_cast<PlaceholderAnchorStrip>(screen->anchorInfoDisplayViewController());
  ASSERT_TRUE(strip);
  ASSERT_EQ(strip->delegate().get(), static_cast<QVAnchorInfoDispalyViewControllerDelegate*>(screen.get()));
  const auto performer = user("880004");
  // A guest is stopped before anything is made or stored: the alert appears, no gift panel exists
  // and the contact list stays empty.
  strip->delegate()->didClickedSendGiftButton(performer);
  EXPECT_TRUE(alertWithTag(S::kLoginAlert));
  EXPECT_FALSE(screen->giftViewController());
  EXPECT_TRUE(manager->getCurrentContactUserlist().empty());
  strip->delegate()->didClickedSendTextButton(nullptr);  // counted, nothing else
  // One event for each button although neither click led anywhere. Counting therefore comes before
  // both the login check and the null check, and moving it behind them would lose these clicks.
  EXPECT_EQ(eventsLabelled("sendGift", "内容区"), 1u);
  EXPECT_EQ(eventsLabelled("sendMsg", "内容区"), 1u);

  screenServices->loggedIn = true;
  // A new object carrying the logged-in user's id is refused, so the user is recognised by id and
  // not by pointer.
  strip->delegate()->didClickedSendGiftButton(user(screenServices->userId));
  ASSERT_TRUE(screen->textAlertView());
  EXPECT_EQ(shownTexts(screen->textAlertView()),
            std::vector<std::string>{"不能送自己礼物哦,把这个礼物送给其他麦上用户吧"});
  EXPECT_FALSE(screen->giftViewController());
  strip->delegate()->didClickedSendTextButton(user(screenServices->userId));
  // Only the message tip is listed, so it has taken the place of the gift tip and was not added to
  // it.
  EXPECT_EQ(shownTexts(screen->textAlertView()),
            std::vector<std::string>{"不能对自己发送消息哦，快去搭讪其他麦上用户吧"});

  strip->delegate()->didClickedSendGiftButton(performer);
  ASSERT_TRUE(giftPanel());
  EXPECT_EQ(giftPanel()->count("loadSelectedUserItem(880004)"), 1u);
  strip->delegate()->didClickedSendTextButton(performer);
  EXPECT_EQ(chatPanel()->count("loadSelectedUserItem(880004)"), 1u);
  // Gift and text went to the same performer, yet there is one contact: a repeated user is not
  // added twice, and the two refused attempts on oneself added nobody.
  EXPECT_EQ(manager->getCurrentContactUserlist().size(), 1u);
}

TEST_F(LiveRoomScreenPanels, TheFirstPerformerInformationShowsTheOverlayOnce) {
  enterLoggedIn();
  // The gift panel is opened first because its refresh calls are counted at the end, and they need
  // a panel to go to.
  screen->onClickedGiftButtonOnUserPannel();
  ASSERT_TRUE(giftPanel());
  EXPECT_TRUE(screen->updateUserSelecteInfoIfNeed());
  // The flag is read a little after the animation's length, when the overlay has finished moving.
  // Reading it earlier would test a state in between.
  loop.advance(platform::seconds(S::kControlAnimationSeconds + 0.01));
  EXPECT_TRUE(screen->isShowingOnMicUserInfoPannel());
  EXPECT_TRUE(screen->updateUserSelecteInfoIfNeed());
  loop.advance(platform::seconds(S::kControlAnimationSeconds + 0.01));
  EXPECT_TRUE(screen->isShowingOnMicUserInfoPannel());  // not switched again
  // Both calls refresh both panels. Only bringing up the overlay is limited to the first.
  EXPECT_EQ(giftPanel()->count("loadUserSelectInfo"), 2u);
  EXPECT_EQ(chatPanel()->count("loadUserSelectInfoWithRefreshMode(2)"), 2u);
}

TEST_F(LiveRoomScreenPanels, TheStripsTimerRequestKeepsTheOverlayFiveSecondsMore) {
  enter();
  screen->switchUserOnMicInfoPannel();
  loop.advance(platform::seconds(S::kControlAnimationSeconds + 0.01));
  ASSERT_TRUE(screen->isShowingOnMicUserInfoPannel());
  // The restart comes 4 seconds in, and the next check 4 seconds after it. By then 8 seconds have
  // passed, so the first five-second timer would already have hidden the overlay; one more second
  // plus the animation completes the new five.
  loop.advance(platform::seconds(4));
  EXPECT_TRUE(screen->needStartTimer());
  loop.advance(platform::seconds(4));
  EXPECT_TRUE(screen->isShowingOnMicUserInfoPannel());
  loop.advance(platform::seconds(1 + S::kControlAnimationSeconds + 0.01));
  EXPECT_FALSE(screen->isShowingOnMicUserInfoPannel());
  EXPECT_TRUE(screen->needShowfocusOrCancelFollowAnchorSuccessInfomationWithTips("关注成功"));
  EXPECT_EQ(shownTexts(screen->textAlertView()), std::vector<std::string>{"关注成功"});
  // The timer only ever hides the overlay: asked for while it is hidden, it never brings it up.
  EXPECT_TRUE(screen->needStartTimer());
  // Longer than the timer and the animation together, so a timer that toggled the overlay instead
  // of hiding it would have brought it up by now.
  loop.advance(platform::seconds(S::kControlTimerSeconds + S::kControlAnimationSeconds + 1));
  EXPECT_FALSE(screen->isShowingOnMicUserInfoPannel());
}

// ---- Touch filter and shadow -----------------------------------------------------------------------

class NamedView : public ui::View {
 public:
  // The touch filter asks a view for its className(), so an ordinary view with a chosen name is
  // enough to test each class without building the real control.
  explicit NamedView(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

TEST_F(LiveRoomScreenPanels, TheTouchFilterRefusesControlsCellsAndOverlaysByTheirExactClass) {
  enter();
  ASSERT_TRUE(chatPanel());
  ui::TapGestureRecognizer recognizer;
  const struct {
    std::string className;
    bool accepted;
  } cases[] = {
      {"UIView", true},
      {"UILabel", true},
      {"KuvSegmentButton", true},  // a button of another name is not a "UIButton"
      {"UIButton", false},
      {"UIControl", false},
      {"UITableViewCellContentView", false},
      {"QVChatSwitchButton", false},
      {ui::ProgressHUD::kClassName, false},
      {ui::PopTipView::kClassName, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    const auto touched = std::make_shared<NamedView>(c.className);
    const ui::Touch touch(window, touched, ui::Point{1, 1}, platform::RunLoop::main().now());
    EXPECT_EQ(screen->gestureRecognizerShouldReceiveTouch(recognizer, touch), c.accepted);
  }
  // None of the refusals above touched the chat panel. A touch on "TargetUITableView" is refused
  // too, but it also makes the screen call hidePopTargetTableView, so the count goes from 0 to 1.
  EXPECT_EQ(chatPanel()->count("hidePopTargetTableView"), 0u);
  const auto list = std::make_shared<NamedView>("TargetUITableView");
  const ui::Touch onList(window, list, ui::Point{1, 1}, platform::RunLoop::main().now());
  EXPECT_FALSE(screen->gestureRecognizerShouldReceiveTouch(recognizer, onList));
  EXPECT_EQ(chatPanel()->count("hidePopTargetTableView"), 1u);
}

TEST_F(LiveRoomScreenPanels, TheChatInputsReceiverStripResizesTheTabStrip) {
  enterLoggedIn();
  auto& chatDelegate = static_cast<QVChatViewControllerDelegate&>(*screen);
  const auto strip = screen->slideSwitchView();
  ASSERT_TRUE(strip);
  // All heights below follow from this one. The strip takes what the docked input leaves, at first
  // 304 - 228 = 76 points for the input.
  ASSERT_DOUBLE_EQ(screen->viewChatBackground()->frame().height(), 304);
  EXPECT_DOUBLE_EQ(strip->frame().height(), 228);  // above the docked input
  struct Case {
    const char* name;
    bool shown;
    float inputHeight;
    double stripHeight;
  };
  // Expected heights are 304 less the reported input height: 304 - 120 = 184 and 304 - 40 = 264.
  // The third case repeats the first after the strip has grown, which shows that the height is
  // worked out from the whole area each time and changes do not add up.
  const std::vector<Case> cases = {
      {"the strip of receivers shows", true, 120, 184},
      {"the strip fades to its bar", false, 40, 264},
      {"shows again", true, 120, 184},
  };
  for (const auto& c : cases) {
    if (c.shown) {
      chatDelegate.chatPannelUserSelectListShowWithHeight(c.inputHeight);
    } else {
      chatDelegate.chatPannelUserSelectListTranslucentWithHeight(c.inputHeight);
    }
    EXPECT_DOUBLE_EQ(strip->frame().height(), c.stripHeight) << c.name;
    EXPECT_DOUBLE_EQ(strip->frame().width(), 320) << c.name;
  }
  // Off the boards no input is docked: the strip keeps the whole height but the bottom bar's,
  // whatever the input reports.
  strip->setCurrentIndex(2);
  // The tab change has to settle before the next report. Treated as if a board were still
  // selected, the report of 120 would give 184 instead of 260.
  loop.runUntilIdle();
  chatDelegate.chatPannelUserSelectListShowWithHeight(120);
  EXPECT_DOUBLE_EQ(strip->frame().height(), 304 - 44);
}

TEST_F(LiveRoomScreenPanels, TheShadowFollowsTheContentsBounds) {
  enter();
  const auto main = screen->viewMainBackground();
  ASSERT_TRUE(main);
  screen->drawShadows();
  ASSERT_TRUE(main->shadowPath());
  // The path is drawn in the view's own coordinates, so it is compared with bounds; frame would
  // bring in the view's position in its parent.
  EXPECT_EQ(main->shadowPath()->boundingBox(), main->bounds());
  EXPECT_DOUBLE_EQ(main->shadowOpacity(), 0.75);
  EXPECT_DOUBLE_EQ(main->shadowRadius(), 10);
  EXPECT_EQ(main->shadowColor(), ui::Color::gray());
}

}  // namespace
}  // namespace livetest
