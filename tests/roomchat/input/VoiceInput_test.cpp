// Voice input: the hold-to-talk states on the virtual clock against a scripted speech kit, the
// recognised text's send through the chat input's one way, and the kit without a recogniser.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "roomchat/input/ChatInputTestSupport.h"

namespace {

namespace ui = platform::ui;
using Line = RecordingRoomActions::Line;
using Voice = QVVoiceInputViewController;

// Drives the voice input through its button handlers and a scripted kit. A test presses, lets the
// kit report, releases, and then reads what the room was told, what the kit was asked to do and
// which lines reached the actions. The waiting happens on the fixture's loop, so a test decides
// when reports and timers run.
class VoiceInputTest : public ::testing::Test, public ChatInputFixture {
 protected:
  std::shared_ptr<ScriptedSpeechKit> kit = std::make_shared<ScriptedSpeechKit>();
  std::shared_ptr<Voice> voice;

  // The kit is installed before the switch button is pressed, because that press makes the voice
  // controller and its recogniser. The controller is read last, after a virtual second has let the
  // switch finish.
  VoiceInputTest() {
    platform::SpeechKit::setShared(kit);
    panel->setControllerType(ReceiverSource::kChosenFromList);
    panel->switchDisplayType(ChatPanelDisplay::kDocked);
    panel->onSwitchVoiceInputButton(*panel->switchVoiceInputButton());
    env.loop.advance(platform::seconds(1));
    voice = panel->voiceInputViewController();
  }
  // Calls the handler directly, so a press or release reaches the controller even while the button
  // is disabled.
  void press() { voice->onTouchDown(*voice->inputVoiceButton()); }
  void release() { voice->onTouchUp(*voice->inputVoiceButton()); }
  // The kit's reports arrive on later turns of the main loop.
  void recognise(const std::vector<std::string>& pieces) {
    // Speech has to begin before its pieces arrive. The loop is drained before returning, so a
    // release that follows finds both reports already handled.
    kit->speechBegins();
    kit->results(pieces);
    env.loop.runUntilIdle();
  }
  std::string title() const { return voice->inputVoiceButton()->title(ui::ControlStateNormal).value_or(""); }
  size_t events(const std::string& label) const {
    size_t n = 0;
    for (const auto& r : platform::Analytics::shared().records()) {
      const auto it = r.attributes.find("label");
      // The switch between keyboard and voice is left out whatever its label, so a count covers
      // the other events alone. Records without a label are skipped.
      if (r.name != "InputTypeSwitchClick" && it != r.attributes.end() && it->second == label) ++n;
    }
    return n;
  }
};

TEST_F(VoiceInputTest, TheSwitchPutsTheHoldToTalkButtonOverTheFieldAndMakesTheRecogniser) {
  ASSERT_TRUE(voice);
  EXPECT_TRUE(panel->isShowingVoiceText());
  EXPECT_EQ(panel->currentDisplayType(), ChatPanelDisplay::kVoiceBar);
  EXPECT_EQ(voice->view()->frame().origin, (ui::Point{6, 41}));
  EXPECT_EQ(voice->view()->superview(), panel->viewInputBackground());
  EXPECT_EQ(kit->configuration, "appid=,timeout=20000");
  EXPECT_EQ(kit->parameters, (std::vector<std::string>{"domain=iat", "sample_rate=16000", "plain_result=0",
                                                       "vad_bos=10000", "vad_eos=10000"}));
  EXPECT_EQ(title(), "按住说话");
}

TEST_F(VoiceInputTest, AReleaseBeforeSpeechBeginsStillEndsTheRecording) {
  press();
  EXPECT_EQ(voice->voiceInputType(), Voice::kPreparing);
  EXPECT_EQ(title(), "录音准备中");
  // No speech was reported, yet the release must still stop the kit and move the room from
  // "prepare" straight to "analyze".
  release();
  EXPECT_EQ(voice->voiceInputType(), Voice::kRecognising);
  EXPECT_EQ(title(), "正在识别语音...");
  EXPECT_FALSE(voice->inputVoiceButton()->isEnabled());
  EXPECT_EQ(kit->calls, (std::vector<std::string>{"start", "stop"}));
  EXPECT_EQ(room->calls, (std::vector<std::string>{"prepare", "analyze"}));
}

TEST_F(VoiceInputTest, TenSecondsOfHoldingEndTheRecordingAndTheLaterReleaseDoesNothing) {
  press();
  // The two steps straddle the limit: 9.5 seconds is still recording, and 9.5 + 0.6 = 10.1 seconds
  // is past it.
  env.loop.advance(platform::seconds(9.5));
  EXPECT_EQ(voice->voiceInputType(), Voice::kRecording);
  EXPECT_EQ(room->count("collect(1)"), 1U);
  env.loop.advance(platform::seconds(0.6));
  EXPECT_EQ(voice->voiceInputType(), Voice::kRecognising);
  EXPECT_EQ(room->count("analyze"), 1U);
  // The limit has already stopped the kit, so this release must add neither a second "analyze" nor
  // a second "stop".
  release();
  EXPECT_EQ(room->count("analyze"), 1U);
  EXPECT_EQ(kit->calls, (std::vector<std::string>{"start", "stop"}));
}

TEST_F(VoiceInputTest, ARecognisedTextIsSentAutomaticallyAfterFiveSecondsTheWayATypedLineGoes) {
  press();
  recognise({"大家", "好[emid:20001]"});
  release();
  kit->completes(0);
  env.loop.runUntilIdle();
  EXPECT_EQ(voice->voiceInputType(), Voice::kSendPending);
  EXPECT_EQ(title(), "发送(5s)");
  EXPECT_EQ(room->count("end"), 1U);
  // Four whole seconds of the five have gone, so the title shows 5 - 4 = 1. The next 0.6 seconds
  // bring the total to 5.1 and the send happens.
  env.loop.advance(platform::seconds(4.5));
  EXPECT_EQ(title(), "发送(1s)");
  EXPECT_TRUE(actions->lines.empty());
  env.loop.advance(platform::seconds(0.6));
  // The two pieces are joined in arrival order with nothing between them, and the emoticon code
  // passes through unchanged.
  EXPECT_EQ(actions->lines, (std::vector<Line>{{"大家好[emid:20001]", 0, false}}));
  EXPECT_EQ(voice->voiceInputType(), Voice::kReady);
  EXPECT_EQ(events("发送(自动)"), 1U);
  ASSERT_EQ(room->echoes.size(), 1U);
  EXPECT_EQ(room->echoes[0]->message, "大家好[emid:20001]");
}

TEST_F(VoiceInputTest, ATapWhileTheSendIsPendingSendsAtOnceWithTheChatModesNotice) {
  std::vector<std::string> notices;
  auto token = platform::NotificationCenter::defaultCenter().observe(
      QVChatViewController::kChatModeNeedChangedNotification, nullptr,
      [&](const platform::Notification& n) { notices.push_back(std::any_cast<std::string>(n.object)); });
  press();
  recognise({"你好"});
  release();
  kit->completes(0);
  env.loop.runUntilIdle();
  press();  // a tap on "发送(5s)"
  release();
  EXPECT_EQ(actions->lines, (std::vector<Line>{{"你好", 0, false}}));
  EXPECT_EQ(notices, (std::vector<std::string>{"1"}));
  EXPECT_EQ(events("发送(自动)"), 0U);
  // Runs well past the five-second countdown: the tap must have ended it, or the same text would
  // go out twice.
  env.loop.advance(platform::seconds(10));
  EXPECT_EQ(actions->lines.size(), 1U);
}

TEST_F(VoiceInputTest, ARecognisedTextWithoutAReceiverIsRefusedLikeATypedOne) {
  // This id does not parse as a number, which leaves the panel without a usable receiver.
  panel->loadSelectedUserItem(roomUser("not-a-number"));
  press();
  recognise({"你好"});
  release();
  kit->completes(0);
  env.loop.runUntilIdle();
  // Six seconds outlast the countdown, so the automatic send has been tried and refused by now.
  env.loop.advance(platform::seconds(6));
  EXPECT_TRUE(actions->lines.empty());
  EXPECT_EQ(alertTitle(), ChatInputPanel::kNoReceiverAlert);
}

TEST_F(VoiceInputTest, SwitchingToTheKeyboardCancelsAPendingSendAndTheRecogniser) {
  press();
  recognise({"你好"});
  release();
  kit->completes(0);
  env.loop.runUntilIdle();
  // The button that opened the voice input also closes it. The test's own pointer keeps the
  // controller available for the checks after its view is taken down.
  panel->onSwitchVoiceInputButton(*panel->switchVoiceInputButton());
  EXPECT_FALSE(panel->isShowingVoiceText());
  EXPECT_EQ(voice->voiceInputType(), Voice::kReady);
  EXPECT_EQ(kit->calls.back(), "cancel");
  EXPECT_FALSE(voice->view()->superview());
  env.loop.advance(platform::seconds(10));
  EXPECT_TRUE(actions->lines.empty());
}

TEST_F(VoiceInputTest, FailuresEndTheRecordingAndReportAnError) {
  struct Case {
    const char* name;
    bool starts;
    int code;
    std::vector<std::string> pieces;
  };
  // When listening does not start, the press alone is the whole case and the code and pieces go
  // unused. The last case ends with code 0 but holds only blanks, which counts as a failure too.
  const std::vector<Case> cases = {
      {"listening does not start", false, 0, {}},
      {"the kit ends with an error", true, 10114, {"你好"}},
      {"nothing was recognised", true, 0, {"  "}},
  };
  for (const auto& c : cases) {
    room->calls.clear();
    kit->startSucceeds = c.starts;
    press();
    if (c.starts) {
      recognise(c.pieces);
      release();
      kit->completes(c.code);
      env.loop.runUntilIdle();
    }
    EXPECT_EQ(voice->voiceInputType(), Voice::kReady) << c.name;
    // Stops the test before size() - 2 is taken: with fewer than two calls the unsigned
    // subtraction would wrap around.
    ASSERT_GE(room->calls.size(), 2U) << c.name;
    EXPECT_EQ(room->calls[room->calls.size() - 2], "end") << c.name;
    EXPECT_EQ(room->calls.back(), "error") << c.name;
    env.loop.advance(platform::seconds(10));
    EXPECT_TRUE(actions->lines.empty()) << c.name;
  }
}

TEST_F(VoiceInputTest, EachRecordingGathersOnlyItsOwnText) {
  press();
  recognise({"旧的"});
  release();
  kit->completes(10114);  // failed: its pieces must not lead the next result
  env.loop.runUntilIdle();
  press();
  recognise({"新的"});
  release();
  kit->completes(0);
  env.loop.runUntilIdle();
  // The second recording is waiting to be sent, so this tap sends it at once. A leftover piece
  // would have made the line "旧的新的".
  press();
  release();
  EXPECT_EQ(actions->lines, (std::vector<Line>{{"新的", 0, false}}));
}

TEST_F(VoiceInputTest, TheKitsReportsFromItsOwnThreadArriveOnTheMainThreadLater) {
  press();
  std::thread kitThread([&] {
    kit->speechBegins();
    kit->results({"线程"});
    kit->completes(0);
  });
  // The join makes sure all three reports were issued before the state is read.
  kitThread.join();
  // Nothing ran inside the kit's thread: the reports wait for the main loop.
  EXPECT_EQ(voice->voiceInputType(), Voice::kPreparing);
  env.loop.runUntilIdle();
  // The completion alone ends the recording here, as the button was never released.
  EXPECT_EQ(voice->voiceInputType(), Voice::kSendPending);
  EXPECT_EQ(room->count("collect(10)"), 1U);
}

// Uses the plain chat fixture, because the voice fixture would install the scripted kit.
TEST(VoiceInputWithoutRecogniser, TheMachinesKitReportsTheFailure) {
  ChatInputFixture f;
  // Must come before the switch button is pressed, since that press makes the recogniser from the
  // shared kit.
  platform::SpeechKit::setShared(nullptr);  // the machine's own kit
  f.panel->onSwitchVoiceInputButton(*f.panel->switchVoiceInputButton());
  auto voice = f.panel->voiceInputViewController();
  voice->onTouchDown(*voice->inputVoiceButton());
  voice->onTouchUp(*voice->inputVoiceButton());
  EXPECT_EQ(voice->voiceInputType(), Voice::kReady);
  // The failure is reported during the press, so the release finds nothing to end and no "analyze"
  // appears.
  EXPECT_EQ(f.room->calls, (std::vector<std::string>{"prepare", "end", "error"}));
}

}  // namespace
