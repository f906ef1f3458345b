// The engine facade on the main loop's virtual clock, over a recording media library and the
// hand-pulled audio device: readiness, library creation, play and close, pictures handed to a
// frame sink when due and the events its delegate sees.
#include "media/QVMobileRTP_Cocoa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "PlayoutTestKit.h"
#include "StepClock.h"
#include "TickingVideoSink.h"
#include "media/CChatMediaLibV1.h"
#include "media/QVMobileRTPMicTrans.h"
#include "platform/TestMainLoop.h"

using namespace mediatest;
using namespace std::chrono_literals;

namespace {

// Records what the bridge asks of the library; plays nothing.
class RecordingLib : public CChatMediaLibV1 {
 public:
  // The fixture owns this log and the library only points to it, so counts such as closes can
  // still be read after the facade has let go of its library.
  struct Log {
    int creates = 0;
    int createdSessionKey = 0;
    std::string createdNickName = "<none>";
    std::map<int, std::tuple<int64_t, int, int>> speakers;
    int closes = 0;
  };
  explicit RecordingLib(Log* log) : log_(log) {}
  int Create(int, int64_t, const char* nickName, const char*, uint16_t version) override {
    ++log_->creates;
    log_->createdNickName = nickName ? nickName : "<null>";
    // Creation succeeds for version 29 alone. Any other number returns 0 and leaves IsCreated
    // false, so a changed version shows up as a library that was never made.
    created_ = version == 29;
    return created_ ? 1 : 0;
  }
  bool IsCreated() override { return created_; }
  void Close() override {
    ++log_->closes;
    created_ = false;
  }
  void SetUserSessionKey(int key) override { log_->createdSessionKey = key; }
  bool SetCmsAddr(uint8_t, int16_t, const char*, uint16_t) override { return true; }
  void SetRadioMicListenState(bool on) override { listening_ = on; }
  bool GetRadioMicListenState() override { return listening_; }
  // Each call overwrites the slot's entry, so the log holds the last speaker told. After a real
  // speaker was logged, a 0 there means the library was explicitly given user 0.
  int SetSpeakerInfo(uint8_t, int16_t mic, int64_t user, int audio, int video) override {
    log_->speakers[mic] = {user, audio, video};
    return 1;
  }

 private:
  Log* log_;
  bool created_ = false;
  bool listening_ = false;
};

using Report = std::tuple<int, int, int>;  // previous, current, slot

class RecordingDelegate : public QVMobileRTPCocoaDelegate {
 public:
  // The reports vector has no lock. It relies on delivery on the main thread, which is checked
  // here for each event.
  void qvMobileRTPCocoaEventChange(QVMobileRTP_Cocoa&, int previous, int current, int slot) override {
    EXPECT_TRUE(platform::RunLoop::main().isMainThread());
    reports.emplace_back(previous, current, slot);
  }
  // Emptying the list on each read makes an expectation cover just the events since the previous
  // Take, so a test calls it once to discard its setup events.
  std::vector<Report> Take() { return std::exchange(reports, {}); }
  std::vector<Report> reports;
};

constexpr int64_t kSpeaker = 7001;

class Facade : public ::testing::Test {
 protected:
  Facade() : output_(device_, AudioFormat{48000, 2, 4, true}) {
    // The factory runs later, when the identity is complete, and captures the fixture. log_ must
    // therefore outlive facade_, which the member order and the destructor ensure.
    facade_ = QVMobileRTP_Cocoa::create([this] { return std::make_unique<RecordingLib>(&log_); });
    facade_->setDelegate(delegate_);
    sink_ = TickingVideoSink::For(facade_);
  }
  // Members are destroyed in reverse order, so sink_ would otherwise go before the facade.
  // Resetting here ends the facade while its sink, delegate, device and loop all still exist.
  ~Facade() override { facade_.reset(); }

  // Sets the five values that creation waits for. The session key comes last, so the library is
  // made inside that call; the absent nickname counts as set.
  void SetIdentity() {
    facade_->setRoomId("8800");
    facade_->setUserId("123456789");
    facade_->setUserNickName(std::nullopt);
    facade_->setPasswordMD5("0123456789abcdef0123456789abcdef");
    facade_->setSessionKey("4242");
  }
  // Gives a slot both its configuration and its speaker. With identity and server already set this
  // makes the slot ready and reports 0 to 1; called earlier, the values wait until the rest
  // arrives.
  void SetSlot(int slot, int64_t speaker = kSpeaker) {
    facade_->setConfigItem(RTPMediaConfigItem{320.9f, 240, 25, 26, 0, 0, 7, 24000, 1, 16, 32, 40}, slot);
    RTPMicItem mic;
    mic.speakerUserId = std::to_string(speaker);
    mic.audioChannelID = "4096";
    mic.videoChannelID = "8192";
    facade_->setMicUserItem(mic, slot);
  }
  void SetServer() {
    facade_->setCmsAddr("127.0.0.1");
    facade_->setCmsPort("4000");
  }
  // Enters the bridge the way the engine delivers a picture: on the calling thread and addressed
  // by speaker. The slot is found from the speaker set through SetSlot.
  void Video(uint32_t stamp, int64_t speaker = kSpeaker) {
    auto frame = MakeGreyFrame(320, 240, stamp);
    facade_->bridge().DrawMediaData(speaker, 1, frame.get(), 0);
  }
  // 1920 floats are 960 stereo sample frames, which is 20 ms at 48 kHz. The constant 0.5 makes the
  // sound recognisable in the device buffer.
  void Audio(uint32_t stamp, int64_t speaker = kSpeaker) {
    auto frame = MakeAudioFrame(std::vector<float>(1920, 0.5f), stamp);
    facade_->bridge().DrawMediaData(speaker, 0, frame.get(), 0);
  }

  platform::TestMainLoop loop_;
  StepClock clock_;
  std::shared_ptr<NullAudioDevice> device_ = std::make_shared<NullAudioDevice>();
  ScopedAudioOutput output_;
  RecordingLib::Log log_;
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
  // Shared ownership lets a test take a weak pointer and see whether a pending post keeps the
  // facade alive.
  std::shared_ptr<QVMobileRTP_Cocoa> facade_;
  std::shared_ptr<TickingVideoSink> sink_;
};

// The identity arrives here in a different order from SetIdentity, with the password last, to show
// that the last missing value triggers creation whichever it is.
TEST_F(Facade, LibraryIsMadeOnceWhenTheIdentityIsCompleteAndSlotsTurnReadyWithTheServer) {
  SetSlot(0);
  facade_->setRoomId("8800");
  facade_->setSessionKey("4242");
  facade_->setUserNickName("nick");
  facade_->setUserId("123456789");
  EXPECT_EQ(log_.creates, 0);
  facade_->setPasswordMD5("0123456789abcdef0123456789abcdef");
  EXPECT_EQ(log_.creates, 1);
  EXPECT_EQ(log_.createdSessionKey, 4242);
  EXPECT_EQ(std::get<0>(log_.speakers[0]), kSpeaker) << "the speaker set before the library reaches it";
  EXPECT_TRUE(delegate_->Take().empty());
  // An address without a port leaves the slot at 0; the change to 1 comes with the second half of
  // the server.
  facade_->setCmsAddr("127.0.0.1");
  EXPECT_TRUE(delegate_->Take().empty());
  facade_->setCmsPort("4000");
  EXPECT_EQ(delegate_->Take(), (std::vector<Report>{{0, 1, 0}}));
  EXPECT_EQ(log_.creates, 1) << "the server plays no part in creation";
  facade_->setSessionKey("5555");
  EXPECT_EQ(log_.creates, 1);
  EXPECT_EQ(log_.createdSessionKey, 4242) << "the library keeps the key it was made with";
}

// Valid slots are 0 to 2. Slot 3 is refused by the setters and by play, and its event reads as 0.
TEST_F(Facade, SlotsAboveTwoAndSlotsNotReadyAreRefused) {
  SetIdentity();
  SetServer();
  EXPECT_FALSE(facade_->setConfigItem(RTPMediaConfigItem{}, 3));
  EXPECT_FALSE(facade_->setMicUserItem(RTPMicItem{}, 3));
  EXPECT_EQ(facade_->getRTPCocoaEventWithMicIndex(3), 0);
  EXPECT_FALSE(facade_->playWithMicIndex(3));
  EXPECT_FALSE(facade_->playWithMicIndex(0)) << "slot 0 has no configuration";
  // The slot turns ready here, and the refused close that follows must add no report: the final
  // Take sees just the single 0 to 1.
  SetSlot(0);
  EXPECT_FALSE(facade_->closeWithMicIndex(0)) << "ready, never played";
  EXPECT_EQ(delegate_->Take(), (std::vector<Report>{{0, 1, 0}}));
}

TEST_F(Facade, PlayHandsVideoToTheSinkOnceTheMainLoopRunsAndAudioThroughTheOutput) {
  SetIdentity();
  SetServer();
  SetSlot(1);
  delegate_->Take();
  ASSERT_TRUE(facade_->playWithMicIndex(1));
  EXPECT_EQ(delegate_->Take(), (std::vector<Report>{{1, 6, 1}}));

  Audio(1000);
  // Takes 480 of the 960 queued sample frames, so half of the first sound frame is left for the
  // render thread's pulls below.
  ASSERT_TRUE(device_->Pull(480));
  EXPECT_TRUE(delegate_->Take().empty()) << "audio does not lead out of 6";
  EXPECT_EQ(reinterpret_cast<const float*>(device_->Buffer(0).data())[0], 0.5f);
  Video(1000);
  Video(1040, kSpeaker + 1);  // not a speaker of any slot: dropped
  EXPECT_TRUE(sink_->drawn.empty()) << "handed over on the main loop, not on the render thread";
  loop_.runUntilIdle();
  EXPECT_EQ(sink_->drawn, (std::map<int, std::vector<uint32_t>>{{1, {1000}}}))
      << "due when queued: drawn at once, with no fixed beat to wait for";
  EXPECT_EQ(delegate_->Take(), (std::vector<Report>{{6, 2, 1}}));
  Audio(1040);
  // Up to 480 + 960 = 1440 sample frames are queued and 1920 are pulled, so the sound is used up.
  // Joining before the check shows that the event is waiting in the main loop rather than still
  // being decided.
  std::thread render([&] {  // the audio render thread
    device_->Pull(960);
    device_->Pull(960);
  });
  render.join();
  EXPECT_TRUE(delegate_->Take().empty()) << "delivered through the main loop";
  loop_.runUntilIdle();
  EXPECT_EQ(delegate_->Take(), (std::vector<Report>{{2, 2, 1}}));

  ASSERT_TRUE(facade_->playWithMicIndex(1));
  EXPECT_EQ(delegate_->Take(), (std::vector<Report>{{2, 6, 1}})) << "played again: 6 again, same object";
  // The index appears once although the slot was started twice without a close in between.
  EXPECT_EQ(facade_->bridge().GetPlayingMicTransIndexes(), std::vector<int>{1});
}

TEST_F(Facade, AnOutputSlowerThanTheSenderDelaysNeitherSoundNorPicturesBeyondTheBound) {
  SetIdentity();
  SetServer();
  SetSlot(0);
  ASSERT_TRUE(facade_->playWithMicIndex(0));
  auto playout = facade_->bridge().Playout(0);
  // Ten seconds of 25 pictures and 50 sound frames (20 ms) a second, while the output drains
  // only 90 % of the sound: the unbounded queue would trail the sender by a second and the
  // pictures, which wait for the sound, by almost as much.
  size_t deepest = 0;
  uint32_t stamp = 1000;
  // Each step sends 40 ms of sound and drains 36, a surplus of 4 ms. Without dropping, 250 steps
  // would leave 250 × 4 = 1000 ms queued.
  for (int step = 0; step < 250; ++step, stamp += 40) {
    Audio(stamp);
    Audio(stamp + 20);
    Video(stamp);
    ASSERT_TRUE(device_->Pull(1728));  // 36 ms of the 40 ms sent
    loop_.advance(40ms);
    // Measured after the pull and the loop's turn, so this is the backlog carried into the next
    // step, not the brief peak right after two frames arrive.
    deepest = std::max(deepest, playout->QueuedAudioFrames());
  }
  // The loop has already moved the stamp on once more: it ends at 11000, while the last picture
  // sent carried 10960.
  const uint32_t sent = stamp - 40;
  // Eleven frames of 20 ms are 220 ms. An unbounded queue growing by 4 ms a step would pass that
  // after about 55 steps, so the run is long enough to reach the bound.
  EXPECT_LE(deepest, 11u);
  EXPECT_GT(playout->DroppedAudioFrames(), 0u);
  ASSERT_FALSE(sink_->drawn[0].empty());
  EXPECT_LE(sent - sink_->drawn[0].back(), 200u)
      << "the newest picture shown trails the newest sent by at most the queued sound";
  EXPECT_EQ(facade_->getRTPCocoaEventWithMicIndex(0), kQVMobileRTPEventPlaying);
}

// Slot 0 gets no frames and stays at 6, while slot 2 moves on to 2, so the two closes start from
// different events.
TEST_F(Facade, ClosingTheLastSlotStopsTheHandOverAndReportsZeroThenOne) {
  SetIdentity();
  SetServer();
  SetSlot(0, kSpeaker);
  SetSlot(2, kSpeaker + 2);
  ASSERT_TRUE(facade_->playWithMicIndex(0));
  ASSERT_TRUE(facade_->playWithMicIndex(2));
  delegate_->Take();
  Video(1000, kSpeaker + 2);
  loop_.runUntilIdle();
  EXPECT_EQ(delegate_->Take(), (std::vector<Report>{{6, 2, 2}}));
  ASSERT_TRUE(facade_->closeWithMicIndex(0));
  // No loop turn is needed: closing on the main thread delivers both reports before it returns,
  // and the slot ends at 1, ready to be played again.
  EXPECT_EQ(delegate_->Take(), (std::vector<Report>{{6, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(std::get<0>(log_.speakers[0]), 0) << "the engine forgets the slot's speaker";
  EXPECT_TRUE(facade_->handDueVideoFrames(loop_.loop().now())) << "slot 2 still plays: its stall is watched";
  ASSERT_TRUE(facade_->closeWithMicIndex(2));
  // An empty result means that no further look is wanted. While a slot still plays, the call
  // returns a value even with no picture queued.
  EXPECT_EQ(facade_->handDueVideoFrames(loop_.loop().now()), std::nullopt) << "nothing left to look at";
  Video(2000, kSpeaker + 2);
  loop_.advance(300ms);
  EXPECT_EQ(sink_->drawn[2], std::vector<uint32_t>{1000}) << "no picture of a closed slot";
  EXPECT_TRUE(facade_->closeMobileRTP());
  EXPECT_EQ(log_.closes, 1);
}

// The picture leaves a wake-up in the main loop, and the facade is destroyed before that post
// runs. The post must neither extend its life nor touch it afterwards.
TEST_F(Facade, APostedWakeUpHoldsTheFacadeWeakly) {
  SetIdentity();
  SetServer();
  SetSlot(0);
  ASSERT_TRUE(facade_->playWithMicIndex(0));
  Video(1000);  // posts the sink's wake-up
  std::weak_ptr<QVMobileRTP_Cocoa> weak = facade_;
  facade_.reset();
  EXPECT_TRUE(weak.expired()) << "the pending post does not keep it";
  // Runs the loop past the pending post, which has to find the facade gone and draw nothing.
  loop_.advance(100ms);
  EXPECT_TRUE(sink_->drawn.empty());
}

// Pictures queued in a burst wake the sink once: the post is not repeated until it has run.
TEST_F(Facade, ABurstOfPicturesWakesTheSinkOnce) {
  SetIdentity();
  SetServer();
  SetSlot(0);
  ASSERT_TRUE(facade_->playWithMicIndex(0));
  std::thread render([&] {
    // Five pictures, 1000 to 1160, are queued before the main loop gets a turn. The single
    // hand-over shows the last and skips the other four.
    for (uint32_t stamp = 1000; stamp < 1200; stamp += 40) Video(stamp);
  });
  render.join();
  loop_.runUntilIdle();
  EXPECT_EQ(sink_->drawn[0], std::vector<uint32_t>{1160}) << "one hand-over: the newest due picture";
  Video(1200);
  loop_.runUntilIdle();
  EXPECT_EQ(sink_->drawn[0], (std::vector<uint32_t>{1160, 1200})) << "the next picture wakes it again";
}

// A nickname that is absent counts as set (the identity is complete) and reaches the library as
// the empty text, never as a null pointer.
TEST_F(Facade, AnAbsentNickNameCompletesTheIdentityAsTheEmptyText) {
  // The slot is complete from the start, so its later change to ready depends on the identity and
  // the server alone.
  SetSlot(0);
  facade_->setRoomId("8800");
  facade_->setUserId("123456789");
  facade_->setPasswordMD5("0123456789abcdef0123456789abcdef");
  facade_->setSessionKey("4242");
  EXPECT_EQ(log_.creates, 0);
  facade_->setUserNickName(std::nullopt);
  EXPECT_EQ(log_.creates, 1);
  EXPECT_EQ(log_.createdNickName, "");
  SetServer();
  EXPECT_EQ(facade_->getRTPCocoaEventWithMicIndex(0), 1);
}

// A new speaker on a playing slot keeps its event (2 stays 2); from then on the engine routes the
// new speaker's frames to the slot and no longer the old one's.
TEST_F(Facade, ReplacingTheSpeakerOfAPlayingSlotKeepsItsEventAndRoutesTheNewSpeaker) {
  SetIdentity();
  SetServer();
  SetSlot(0, kSpeaker);
  ASSERT_TRUE(facade_->playWithMicIndex(0));
  Video(1000);
  // Lets the queued picture be drawn, which takes the slot from 6 to 2 before its speaker is
  // replaced.
  loop_.advance(30ms);
  ASSERT_EQ(facade_->getRTPCocoaEventWithMicIndex(0), 2);
  delegate_->Take();
  SetSlot(0, kSpeaker + 5);
  EXPECT_TRUE(delegate_->Take().empty());
  EXPECT_EQ(facade_->getRTPCocoaEventWithMicIndex(0), 2);
  EXPECT_EQ(std::get<0>(log_.speakers[0]), kSpeaker + 5);
  auto playout = facade_->bridge().Playout(0);
  ASSERT_TRUE(playout);
  // Compared relatively, so the check does not depend on whether earlier pictures are still
  // queued.
  const size_t before = playout->QueuedVideoFrames();
  Video(1040, kSpeaker);  // the old speaker: no longer this slot's
  EXPECT_EQ(playout->QueuedVideoFrames(), before);
  Video(1080, kSpeaker + 5);
  EXPECT_EQ(playout->QueuedVideoFrames(), before + 1);
}

// Closing drops the engine's speaker of the slot; playing it again without a new speaker reports
// 6 and then nothing, since no frame of the old speaker reaches it.
TEST_F(Facade, ReplayingAfterACloseWithoutANewSpeakerReportsSixThenNothing) {
  SetIdentity();
  SetServer();
  SetSlot(0);
  ASSERT_TRUE(facade_->playWithMicIndex(0));
  Video(1000);
  loop_.advance(30ms);
  ASSERT_TRUE(facade_->closeWithMicIndex(0));
  delegate_->Take();
  ASSERT_EQ(sink_->drawn[0], std::vector<uint32_t>{1000});
  // Clearing the earlier picture lets the final check prove that nothing was drawn after the
  // replay.
  sink_->drawn.clear();
  ASSERT_TRUE(facade_->playWithMicIndex(0));
  EXPECT_EQ(delegate_->Take(), (std::vector<Report>{{1, 6, 0}}));
  EXPECT_EQ(std::get<0>(log_.speakers[0]), 0) << "the engine knows no speaker for the slot";
  // Eight pictures and eight sound frames, 2000 to 2280, come from the speaker the slot had before
  // the close. None may be routed to it.
  for (uint32_t stamp = 2000; stamp < 2300; stamp += 40) {
    Video(stamp);
    Audio(stamp);
  }
  ASSERT_TRUE(device_->Pull(480));
  loop_.advance(300ms);
  EXPECT_TRUE(delegate_->Take().empty());
  EXPECT_EQ(facade_->getRTPCocoaEventWithMicIndex(0), 6);
  EXPECT_TRUE(sink_->drawn[0].empty());
}

TEST_F(Facade, EventsOfAClosedSlotRaisedBeforeTheCloseArriveBeforeItsZero) {
  SetIdentity();
  SetServer();
  SetSlot(0);
  ASSERT_TRUE(facade_->playWithMicIndex(0));
  Video(1000);
  loop_.advance(30ms);
  delegate_->Take();
  // The render thread decided (2, 2) but the main thread has not run its post yet.
  Audio(1000);
  // The pull makes the render thread raise (2, 2) and post it. After the join the event is
  // certainly pending when the close begins.
  std::thread render([&] { device_->Pull(480); });
  render.join();
  ASSERT_TRUE(facade_->closeWithMicIndex(0));
  // The close delivers the pending event first, then its own two. Otherwise the delegate would
  // hear about playing after it had been told 0.
  EXPECT_EQ(delegate_->Take(), (std::vector<Report>{{2, 2, 0}, {2, 0, 0}, {0, 1, 0}}));
  // The original post still runs here and must find its event already delivered, or (2, 2) would
  // arrive twice.
  loop_.runUntilIdle();
  EXPECT_TRUE(delegate_->Take().empty());
}

}  // namespace
