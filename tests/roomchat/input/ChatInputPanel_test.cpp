// The chat input panel: display types and the keyboard, typing with faces and the length rule,
// sending with its checks, echo and rest, receivers with the mode and the pick list, and the
// receiver strip's fade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TouchSimulator.h"
#include "roomchat/input/ChatInputTestSupport.h"

namespace {

namespace ui = platform::ui;
using Line = RecordingRoomActions::Line;

// Each test gets its own panel from ChatInputFixture, built in the base before any member here.
// The notices go into modeNotices, which also lives in that base, so it exists before the observer
// below and outlives it. Time is the virtual clock of env.loop, so nothing moves, rests or fades
// until a test advances it.
class ChatInputPanelTest : public ::testing::Test, public ChatInputFixture {
 protected:
  // The token is held as a member so that the observation lasts as long as the test. The lambda
  // captures this, and so must not be called after the fixture is gone.
  platform::ObserverToken modeObserver = platform::NotificationCenter::defaultCenter().observe(
      QVChatViewController::kChatModeNeedChangedNotification, nullptr, [this](const platform::Notification& n) {
        // The pointer form of any_cast yields null on another type instead of throwing, so a wrong
        // payload shows up as "?" in the comparison of notices.
        const auto* mode = std::any_cast<std::string>(&n.object);
        modeNotices.push_back(mode ? *mode : "?");
      });
};

// One panel goes through all the types in turn, so each row also covers the change from the row
// before it.
TEST_F(ChatInputPanelTest, EachDisplayTypePlacesTheBarAndTheBoard) {
  // The bar is 76 points, the bar and the board 292.
  struct Case {
    ChatPanelDisplay type;
    // The expected top edge in the main view, which is 548 points high: 472 for the bar alone, 256
    // with the board, 548 when nothing shows.
    double barTop;
  };
  const std::vector<Case> cases = {
      {ChatPanelDisplay::kDocked, kMainHeight - 76},
      {ChatPanelDisplay::kFaceBoard, kMainHeight - 292},
      {ChatPanelDisplay::kOutOfSight, kMainHeight},
      {ChatPanelDisplay::kVoiceBar, kMainHeight - 76},
  };
  for (const auto& c : cases) {
    panel->switchDisplayType(c.type);
    // The type is read before any time passes, so it has to change with the call itself; the
    // position is only read after barTopOnScreen has let a second go by.
    EXPECT_EQ(panel->currentDisplayType(), c.type);
    EXPECT_EQ(barTopOnScreen(), c.barTop) << "type " << static_cast<int>(c.type);
  }
  // The face board was built by type 3 and stays.
  ASSERT_TRUE(panel->faceBoard());
  // Eighty faces at 27 a page fill two pages and leave 26 for a third.
  EXPECT_EQ(panel->faceBoard()->numberOfPages(), 3);
}

TEST_F(ChatInputPanelTest, TheKeyboardTypeIsCompletedByTheKeyboardsArrivalNotByTheRequest) {
  // This has to come before the switch, because the switch already gives the field the focus and
  // the keyboard would otherwise arrive with it.
  ui::Keyboard::shared().setArrival(ui::Keyboard::Arrival::OnRequest);
  panel->switchDisplayType(ChatPanelDisplay::kOpenedForTyping);
  // The request alone leaves the old type in place, although the field already has the focus.
  EXPECT_EQ(panel->currentDisplayType(), ChatPanelDisplay::kOutOfSight);
  EXPECT_TRUE(panel->growingTextView()->isFirstResponder());
  // The helper advances the clock by a second, so this also shows that waiting does not open the
  // panel while no keyboard has come.
  EXPECT_EQ(barTopOnScreen(), kMainHeight);
  ui::Keyboard::shared().setHeight(252);
  ui::Keyboard::shared().show();
  EXPECT_EQ(panel->currentDisplayType(), ChatPanelDisplay::kOpenedForTyping);
  EXPECT_TRUE(panel->isChatKeyBoardShow());
  // 548 - 76 - 252 puts the bar's top at 220.
  EXPECT_EQ(barTopOnScreen(), kMainHeight - 76 - 252);
  // The same type again is applied again (a new keyboard height).
  ui::Keyboard::shared().setHeight(216);
  // No switch is asked for here: the height change by itself has to move the bar, from 220 to 256.
  EXPECT_EQ(barTopOnScreen(), kMainHeight - 76 - 216);
}

// The text comes in by two ways, the focused field and the face board's delegate call, and leaves
// by the return key. The sent line, the mode notice and the echo must then all agree.
TEST_F(ChatInputPanelTest, ATypedLineWithAFaceGoesToTheReceiverIsEchoedAndEmptiesTheField) {
  openForTyping();
  ASSERT_EQ(panel->currentDisplayType(), ChatPanelDisplay::kOpenedForTyping);
  EXPECT_EQ(barTopOnScreen(), kMainHeight - 76 - 216);
  type("你好");
  panel->clickedFaceName("[emid:20003]", "20003");
  EXPECT_EQ(panel->growingTextView()->text(), "你好[emid:20003]");
  // pressReturn acts on whatever has the focus and silently does nothing if that takes no keys, so
  // the field is focused again after the face.
  panel->growingTextView()->becomeFirstResponder();
  pressReturn();
  // The receiver is 0 because the everyone entry, first in the public list, has that id.
  EXPECT_EQ(actions->lines, (std::vector<Line>{{"你好[emid:20003]", 0, false}}));
  // A public line is announced as "1"; the private one in the mode button's test gives "2".
  EXPECT_EQ(modeNotices, (std::vector<std::string>{"1"}));
  ASSERT_EQ(room->echoes.size(), 1U);
  const auto& echo = *room->echoes[0];
  // The echo names the sender "您" with id 0, not with the user's own id 20000001.
  EXPECT_EQ(echo.srcUserItem->userName, "您");
  EXPECT_EQ(echo.srcUserItem->userID, "0");
  EXPECT_EQ(echo.dstUserItem->userName, "大家");
  EXPECT_EQ(echo.message, "你好[emid:20003]");
  EXPECT_FALSE(echo.isPrivate);
  EXPECT_EQ(room->count("hide"), 1U);
  EXPECT_EQ(panel->growingTextView()->text(), "");
}

TEST_F(ChatInputPanelTest, TheDeleteKeyOfTheBoardTakesAWholeFace) {
  panel->switchDisplayType(ChatPanelDisplay::kFaceBoard);
  // The panel needs time to settle before a tap is aimed at one of its keys.
  env.loop.advance(platform::seconds(1));
  panel->growingTextView()->setText("ab");
  // The first face is 20000, so index 1 on page 0 is 20001.
  ASSERT_TRUE(ui::TouchSimulator::tapView(panel->faceBoard()->faceViews(0)[1]));
  EXPECT_EQ(panel->growingTextView()->text(), "ab[emid:20001]");
  ASSERT_TRUE(ui::TouchSimulator::tapView(panel->faceBoard()->deleteKey(0)));
  // One press takes all twelve characters of the code and leaves the letters before it.
  EXPECT_EQ(panel->growingTextView()->text(), "ab");
}

// An ideograph measures one unit and an ASCII letter half a unit. An edit that would pass 140 is
// dropped whole, not shortened.
TEST_F(ChatInputPanelTest, TypingStopsAt140UnitsCountingOnlyWhatPrecedesTheCaret) {
  openForTyping();
  std::string text;
  for (int i = 0; i < 139; ++i) text += "中";
  type(text);
  // The ideograph alone would have fitted, at 140, but the two characters are one edit and are
  // refused together.
  type("中a");  // 140.5
  EXPECT_EQ(panel->growingTextView()->text(), text);
  // 139 + 0.5 + 0.5 is exactly 140, and the limit itself is still allowed.
  type("ab");  // 140
  EXPECT_EQ(panel->growingTextView()->text(), text + "ab");
}

// The desktop's clipboard: a paste is one edit under the same rule, whole or not at all, and
// what follows a replaced selection does not count.
TEST_F(ChatInputPanelTest, PastedTextKeepsTheSame140UnitRule) {
  openForTyping();
  // Pasting and caret moves go to the focused input, not through the panel; the check below stops
  // the test before a null pointer is used.
  auto* input = dynamic_cast<platform::ui::KeyInput*>(platform::ui::Responder::currentFirstResponder());
  ASSERT_NE(input, nullptr);
  std::string text;
  for (int i = 0; i < 139; ++i) text += "中";
  input->paste(text);
  EXPECT_EQ(panel->growingTextView()->text(), text);
  input->paste("中a");  // 140.5
  EXPECT_EQ(panel->growingTextView()->text(), text);
  // The last two ideographs selected and replaced by three: 137 + 3.
  input->moveCaret(platform::ui::CaretMove::kLeft, true);
  // The true argument extends the selection, so two moves to the left select two ideographs.
  input->moveCaret(platform::ui::CaretMove::kLeft, true);
  input->paste("文文文");
  // substr counts bytes, and each of these ideographs takes three in UTF-8, so 137 * 3 keeps 137
  // characters.
  EXPECT_EQ(panel->growingTextView()->text(), text.substr(0, 137 * 3) + "文文文");
  // The text is at 140 already, so even half a unit more is refused.
  input->paste("a");
  EXPECT_EQ(ui::utf16Length(panel->growingTextView()->text()), 140U);
}

// The spaces are typed once; the later presses of return work on what the refusal left in the
// field.
TEST_F(ChatInputPanelTest, ABlankLineIsRefusedUnlessTheRoomAllowsItAndAKeyboardChangeWithdrawsThat) {
  openForTyping();
  type("   ");
  pressReturn();
  EXPECT_TRUE(actions->lines.empty());
  EXPECT_EQ(alertTitle(), ChatInputPanel::kBlankTextAlert);
  EXPECT_TRUE(room->echoes.empty());

  panel->setIsShouldBack(true);
  // openForTyping brought the keyboard up at 216, so 240 is a real change of its frame, and it
  // cancels the permission given one line earlier.
  ui::Keyboard::shared().setHeight(240);  // a keyboard frame change
  pressReturn();
  EXPECT_TRUE(actions->lines.empty());

  // The permission is given anew because the keyboard change took it away; with no change in
  // between, the same blank line now goes out.
  panel->setIsShouldBack(true);
  pressReturn();
  EXPECT_EQ(actions->lines.size(), 1U);
}

TEST_F(ChatInputPanelTest, AReceiverIsNeededAndItsIdMustBeANumberOfUpTo64Bits) {
  struct Case {
    std::string receiverId;
    // Empty means that the line must be refused with the missing receiver alert.
    std::optional<int64_t> sentTo;
  };
  const std::vector<Case> cases = {
      {"1234567890123", 1234567890123LL},  // a guest: longer than 10 digits
      {"u-12", std::nullopt},
      {"", std::nullopt},
  };
  openForTyping();
  for (const auto& c : cases) {
    // The recorder keeps lines from earlier rows, and the checks below count them, so it is
    // emptied for each row.
    actions->lines.clear();
    panel->loadSelectedUserItem(roomUser(c.receiverId));
    type("hi");
    pressReturn();
    if (c.sentTo) {
      ASSERT_EQ(actions->lines.size(), 1U) << c.receiverId;
      EXPECT_EQ(actions->lines[0].receiverId, *c.sentTo);
    } else {
      EXPECT_TRUE(actions->lines.empty()) << c.receiverId;
      EXPECT_EQ(alertTitle(), ChatInputPanel::kNoReceiverAlert) << c.receiverId;
    }
    // A refused line stays in the field and would run together with the next row's "hi".
    panel->clearInputText();
    // Four seconds outlast the send button's three-second rest, so no row starts inside the rest
    // of another.
    env.loop.advance(platform::seconds(4));
  }
}

TEST_F(ChatInputPanelTest, NoReceiverAtAllIsRefused) {
  // Both lists are emptied before a second panel is made; the fixture's panel was made while they
  // still had entries.
  env.members->chatList.clear();
  env.members->privateChatList.clear();
  auto lone = ChatInputPanel::make(env.context);
  lone->view();
  lone->growingTextView()->setText("hi");
  // This panel's view is in no window, so its button cannot be tapped and the handler is called
  // directly.
  lone->onClickedSendMessageButton(*lone->buttonSend());
  EXPECT_TRUE(actions->lines.empty());
  ASSERT_TRUE(lone->lastAlert());
  EXPECT_EQ(lone->lastAlert()->titleLabel()->text(), ChatInputPanel::kNoReceiverAlert);
}

TEST_F(ChatInputPanelTest, TheEchoNeedsTheRoomsPermissionButTheLineGoesOutAnyway) {
  // The list is replaced after the panel was made, so a permission remembered from that moment
  // would wrongly let the echo through.
  env.members->users = RoomMembers::UserList{roomUser("20000001", 0, false), roomUser("101")};
  openForTyping();
  type("hi");
  pressReturn();
  EXPECT_EQ(actions->lines.size(), 1U);
  EXPECT_TRUE(room->echoes.empty());
}

TEST_F(ChatInputPanelTest, TheSendButtonRestsThreeSecondsAfterTheFirstOfQuickSends) {
  openForTyping();
  const auto send = panel->buttonSend();
  type("one");
  pressReturn();
  EXPECT_FALSE(send->isEnabled());
  env.loop.advance(platform::seconds(1.0));
  // Sending puts the keyboard away, so the field needs the focus again before more keys can reach
  // it.
  panel->growingTextView()->becomeFirstResponder();
  type("two");
  pressReturn();  // the return key still sends while the button rests
  EXPECT_EQ(actions->lines.size(), 2U);
  // 2.9 seconds after the first send, just inside the rest.
  env.loop.advance(platform::seconds(1.9));
  EXPECT_FALSE(send->isEnabled());
  // Only 2.1 seconds have passed since the second send. If that send restarted the rest, the
  // button would stay disabled until 4.0.
  env.loop.advance(platform::seconds(0.2));  // 3.1 s after the first
  EXPECT_TRUE(send->isEnabled());
}

TEST_F(ChatInputPanelTest, TheModeButtonIsInertForEveryoneAndSwitchesForAPerformer) {
  panel->setControllerType(ReceiverSource::kChosenFromList);
  panel->loadUserSelectInfoWithRefreshMode(ReceiverRefresh::kPickAnew);
  EXPECT_EQ(panel->userNameLabel()->text(), "大家");
  // Calling the handler directly bypasses the button's own state, so the handler itself has to
  // refuse the switch for everyone.
  panel->onClickedChatSegmentButton(*panel->buttonChatSegment());
  EXPECT_EQ(panel->receivers().mode(), ChatMode::kPublic);
  EXPECT_FALSE(panel->buttonChatSegment()->isUserInteractionEnabled());

  // 102 is in both the public and the private list, which lets it survive the change of mode; the
  // everyone entry is in the public list only.
  panel->loadSelectedUserItem(roomUser("102"));
  panel->onClickedChatSegmentButton(*panel->buttonChatSegment());
  EXPECT_EQ(panel->receivers().mode(), ChatMode::kPrivate);
  EXPECT_EQ(panel->receivers().selected()->userID, "102");  // still listed in private mode
  openForTyping();
  type("悄悄话");
  pressReturn();
  EXPECT_EQ(actions->lines, (std::vector<Line>{{"悄悄话", 102, true}}));
  EXPECT_EQ(modeNotices, (std::vector<std::string>{"2"}));
  ASSERT_EQ(room->echoes.size(), 1U);
  EXPECT_TRUE(room->echoes[0]->isPrivate);
}

TEST_F(ChatInputPanelTest, TheReceiverButtonOpensThePickListAndAPickBecomesTheReceiver) {
  panel->setControllerType(ReceiverSource::kChosenFromList);
  panel->switchDisplayType(ChatPanelDisplay::kDocked);
  env.loop.advance(platform::seconds(1));
  ASSERT_TRUE(ui::TouchSimulator::tapView(panel->userSelectButton()));
  ASSERT_TRUE(panel->isShowingUserPopList());
  auto table = panel->userListPopView()->contentVC()->tableView();
  // The rows follow the public list: everyone, 101, 102. Row 2 is therefore 102.
  auto row = table->cellForRowAtIndexPath(ui::IndexPath{0, 2});
  ASSERT_TRUE(row);
  ASSERT_TRUE(ui::TouchSimulator::tapView(row));
  EXPECT_FALSE(panel->isShowingUserPopList());
  EXPECT_EQ(panel->receivers().selected()->userID, "102");
  EXPECT_EQ(panel->userNameLabel()->text(), "用户102");
}

TEST_F(ChatInputPanelTest, AContactChangeRefreshesTheReceiversOnlyWhenTheUserPicksThem) {
  panel->setControllerType(ReceiverSource::kFixedByRoom);
  panel->loadSelectedUserItem(roomUser("102"));
  env.members->setReceiverLists({everyoneEntry(), roomUser("101")}, {roomUser("101")});
  EXPECT_EQ(panel->receivers().selected()->userID, "102");  // fixed by the room: nothing happens
  panel->setControllerType(ReceiverSource::kChosenFromList);
  // The same lists are set a second time, so the refresh has to follow from the setting itself and
  // not from a difference between old and new.
  env.members->setReceiverLists({everyoneEntry(), roomUser("101")}, {roomUser("101")});
  EXPECT_EQ(panel->receivers().selected()->userID, "0");  // 102 left the list
}

TEST_F(ChatInputPanelTest, TheStripTurnsTranslucentFiveSecondsAfterItsLastUseAndStaysSo) {
  // The strip's five seconds run from the panel's making in the fixture, since nothing in this
  // test has used it yet.
  env.loop.advance(platform::seconds(4.9));
  EXPECT_EQ(panel->userListBackgroundView()->alpha(), 1.0);
  env.loop.advance(platform::seconds(0.2));
  EXPECT_EQ(panel->userListBackgroundView()->alpha(), ChatInputPanel::kStripTranslucentAlpha);
  EXPECT_EQ(room->count("stripTranslucent(38)"), 1U);
  // The timer pauses once it has fired; otherwise the thirty seconds below would bring further
  // notices.
  EXPECT_TRUE(panel->isStripTimerPaused());
  env.loop.advance(platform::seconds(30));
  EXPECT_EQ(room->count("stripTranslucent(38)"), 1U);
  EXPECT_EQ(room->count("stripShown(76)"), 0U);
  // Using the receiver button shows it again for five seconds.
  panel->setControllerType(ReceiverSource::kChosenFromList);
  panel->onClickedUserTargetButton(*panel->userSelectButton());
  EXPECT_EQ(room->count("stripShown(76)"), 1U);
  EXPECT_EQ(panel->userListBackgroundView()->alpha(), 1.0);
  // The five seconds count from the press of the button, and the second fade is reported to the
  // room like the first.
  env.loop.advance(platform::seconds(5.1));
  EXPECT_EQ(room->count("stripTranslucent(38)"), 2U);
}

TEST_F(ChatInputPanelTest, TheGuestCoverAndTheGiftButtonTellTheRoom) {
  panel->switchDisplayType(ChatPanelDisplay::kDocked);
  env.loop.advance(platform::seconds(1));
  // The fixture hides this cover for the other tests, so it has to be shown before it can be
  // tapped.
  panel->setShadowTextFieldHidden(false);
  ASSERT_TRUE(ui::TouchSimulator::tapView(panel->shadowTextField()));
  panel->onClickedShowGiftViewButton(*panel->buttonGift());
  // The full list is compared, so any extra call would fail the test. Only about one second has
  // passed, which keeps the strip's fade notice out of it.
  EXPECT_EQ(room->calls, (std::vector<std::string>{"guest", "gift", "hide"}));
}

}  // namespace
