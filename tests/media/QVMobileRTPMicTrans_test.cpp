// The playout object of one slot: audio bytes for the output, the picture due now kept within
// 300 ms of the sound, stalls after 5 s, and the events it decides, delivered on the main
// thread in order.
#include "media/QVMobileRTPMicTrans.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "PlayoutTestKit.h"
#include "StepClock.h"
#include "media/CQVDataBuf.h"
#include "media/PlayoutEventOutbox.h"
#include "platform/TestMainLoop.h"

using namespace mediatest;
using namespace std::chrono_literals;

namespace {

using Events = std::vector<std::pair<int, int>>;  // (event, slot)

class MicTrans : public ::testing::Test {
 protected:
  MicTrans()
      : outbox_(std::make_shared<PlayoutEventOutbox>([this](int e, int slot) {
          EXPECT_TRUE(loop_.loop().isMainThread());
          events_.emplace_back(e, slot);
        })),
        trans_(QVRef<QVMobileRTPMicTrans>::Adopt(new QVMobileRTPMicTrans(1, outbox_))) {
    trans_->SetQVMobileRTPEvent(6);
    events_.clear();
  }

  void AddAudio(uint32_t stamp, size_t samples = 960) {
    auto frame = MakeAudioFrame(std::vector<float>(samples, 0.25f), stamp);
    trans_->AddAudioFrame(frame.get());
    trans_->NoteAudioArrival(clock_.Tick());
  }
  void AddVideo(uint32_t stamp) {
    auto frame = MakeGreyFrame(4, 4, stamp);
    trans_->AddVideoFrame(frame.get());
    trans_->NoteVideoArrival(clock_.Tick());
  }
  // One audio cycle of `frames` stereo frames.
  std::vector<float> Pull(unsigned frames = 480) {
    std::vector<float> out(frames * 2, -9.0f);
    EXPECT_EQ(trans_->AudioCallbackFillData(out.data(), frames, 2, 4), frames * 8);
    return out;
  }
  // A picture due `inMs` after now on the main loop's clock.
  void AddVideoDueIn(uint32_t stamp, int inMs) {
    auto frame = MakeGreyFrame(4, 4, stamp);
    trans_->AddVideoFrame(frame.get(), loop_.loop().now() + std::chrono::milliseconds(inMs));
    trans_->NoteVideoArrival(clock_.Tick());
  }
  // The stamp of the picture due now, or -1.
  int64_t Tick() {
    SharedVideoFrame frame = trans_->TakeDueVideoFrame(loop_.loop().now());
    return frame ? static_cast<int64_t>(static_cast<uint32_t>(frame->timeStamp)) : -1;
  }
  Events TakeEvents() { return std::exchange(events_, {}); }

  platform::TestMainLoop loop_;
  StepClock clock_;
  Events events_;
  std::shared_ptr<PlayoutEventOutbox> outbox_;
  QVRef<QVMobileRTPMicTrans> trans_;
};

TEST_F(MicTrans, AudioBeforeVideoLeavesSixThenVideoGivesTwoAndAudioTwoAgain) {
  AddAudio(1000);
  Pull();
  EXPECT_TRUE(TakeEvents().empty()) << "audio does not lead out of 6";
  AddVideo(1000);
  EXPECT_EQ(Tick(), 1000);
  EXPECT_EQ(TakeEvents(), (Events{{2, 1}}));
  AddAudio(1020);
  Pull();
  EXPECT_EQ(TakeEvents(), (Events{{2, 1}})) << "first audio since the object was made";
  AddAudio(1040);
  Pull();
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(MicTrans, AudioStallIsAnEventAtFiveSecondsNotBefore) {
  AddVideo(1000);
  ASSERT_EQ(Tick(), 1000);
  AddAudio(1000);
  Pull();
  TakeEvents();
  clock_.Advance(4999);
  Pull();
  EXPECT_TRUE(TakeEvents().empty()) << "4999 ms";
  clock_.Advance(1);
  Pull();
  EXPECT_EQ(TakeEvents(), (Events{{3, 1}})) << "5000 ms";
  clock_.Advance(5000);
  Pull();
  EXPECT_TRUE(TakeEvents().empty()) << "once per stall";
  AddAudio(2000);
  Pull();
  EXPECT_EQ(TakeEvents(), (Events{{2, 1}}));
}

TEST_F(MicTrans, VideoStallThenAudioStallGiveFourThenFive) {
  AddVideo(1000);
  AddAudio(1000);
  ASSERT_EQ(Tick(), 1000);
  Pull();
  TakeEvents();
  clock_.Advance(5000);
  EXPECT_EQ(Tick(), -1);
  EXPECT_EQ(TakeEvents(), (Events{{4, 1}}));
  Pull();
  EXPECT_EQ(TakeEvents(), (Events{{5, 1}}));
  AddAudio(1100);
  Pull();
  EXPECT_TRUE(TakeEvents().empty()) << "only video leads out of 5";
  AddVideo(1100);
  EXPECT_EQ(Tick(), 1100);
  EXPECT_EQ(TakeEvents(), (Events{{2, 1}}));
}

TEST_F(MicTrans, FillDeliversQueuedBytesThenZeros) {
  AddAudio(1000, 750);  // 3000 bytes
  std::vector<float> out(1024, -9.0f);
  EXPECT_EQ(trans_->AudioCallbackFillData(out.data(), 1024, 1, 4), 4096u);
  for (size_t i = 0; i < 750; ++i) ASSERT_EQ(out[i], 0.25f) << i;
  for (size_t i = 750; i < 1024; ++i) ASSERT_EQ(out[i], 0.0f) << i;
}

TEST_F(MicTrans, FillSpansFramesAndKeepsTheRestOfABuffer) {
  AddAudio(1000, 6);
  auto second = MakeAudioFrame({0.5f, 0.5f, 0.5f, 0.5f}, 1001);
  trans_->AddAudioFrame(second.get());
  std::vector<float> out(8);
  trans_->AudioCallbackFillData(out.data(), 4, 2, 4);
  EXPECT_EQ(out, (std::vector<float>{0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f}));
  trans_->AudioCallbackFillData(out.data(), 4, 2, 4);
  EXPECT_EQ(out, (std::vector<float>{0.5f, 0.5f, 0, 0, 0, 0, 0, 0})) << "the rest of the second frame, then silence";
}

// An audio frame that notes the thread it is destroyed on.
class TracedAudioFrame : public QVAudioFrame {
 public:
  explicit TracedAudioFrame(std::vector<std::thread::id>* destroyedOn) : destroyedOn_(destroyedOn) {}

 protected:
  ~TracedAudioFrame() override { destroyedOn_->push_back(std::this_thread::get_id()); }

 private:
  std::vector<std::thread::id>* destroyedOn_;
};

// The audio render thread must not free memory: a frame it has played is released by the
// next frame's arrival (or the clean-up), on that caller's thread.
TEST_F(MicTrans, PlayedAudioFramesAreNeverReleasedOnTheAudioThread) {
  std::vector<std::thread::id> destroyedOn;  // written by whichever thread destroys a frame
  auto add = [&](uint32_t stamp) {
    auto frame = QVRef<QVAudioFrame>::Adopt(new TracedAudioFrame(&destroyedOn));
    frame->timeStamp = stamp;
    const std::vector<float> samples(96, 0.25f);
    frame->data = new CQVDataBuf(samples.data(), static_cast<int>(samples.size() * sizeof(float)));
    trans_->AddAudioFrame(frame.get());  // the object keeps the only reference
  };
  for (uint32_t s = 1000; s < 1100; s += 20) add(s);
  std::thread::id audioThread;
  std::thread render([&] {
    audioThread = std::this_thread::get_id();
    std::vector<float> out(96 * 2);
    for (int i = 0; i < 8; ++i) trans_->AudioCallbackFillData(out.data(), 96, 2, 4);  // plays all five
  });
  render.join();
  EXPECT_EQ(trans_->QueuedAudioFrames(), 0u);
  EXPECT_TRUE(destroyedOn.empty()) << "frames were released on the audio thread";
  add(1100);  // releases the played frames here
  EXPECT_EQ(destroyedOn.size(), 5u);
  for (const auto& id : destroyedOn) EXPECT_NE(id, audioThread);
  trans_->CleanAudioFrames();
  EXPECT_EQ(destroyedOn.size(), 6u);
}

TEST_F(MicTrans, SoundQueuedFurtherBehindThanTheBoundIsDroppedFromTheHead) {
  // 20 ms frames, none pulled: the queue keeps the newest frame and what lies at most
  // 200 ms behind it (the default limit).
  for (uint32_t s = 1000; s <= 1400; s += 20) AddAudio(s);
  EXPECT_EQ(trans_->QueuedAudioFrames(), 11u) << "1200..1400";
  EXPECT_EQ(trans_->DroppedAudioFrames(), 10u) << "1000..1180";
  AddVideo(1200);
  ASSERT_EQ(Tick(), 1200);
  Pull();
  AddVideo(1300);
  EXPECT_EQ(Tick(), 1300) << "the sound playing is the oldest kept, 1200";
  // A gap of the sender's stamps (a backward step or a short hole) drops nothing on its own.
  AddAudio(1300);
  AddAudio(1401);
  EXPECT_EQ(trans_->DroppedAudioFrames(), 10u);
}

TEST_F(MicTrans, VideoWaitsForTheSoundAndLateVideoIsDropped) {
  AddVideo(1000);
  AddAudio(1000);
  ASSERT_EQ(Tick(), 1000);
  Pull();  // audio clock 1000, both flowing
  AddVideo(1301);
  EXPECT_EQ(Tick(), -1) << "more than 300 ms ahead of the sound waits";
  AddAudio(1001);
  Pull();
  EXPECT_EQ(Tick(), 1301);

  AddAudio(5000);
  Pull();  // audio clock 5000
  for (uint32_t s : {4000u, 4500u, 4699u, 4700u, 4800u}) AddVideo(s);
  EXPECT_EQ(Tick(), 4800) << "frames more than 300 ms behind, and due ones a newer due one replaces, go in one tick";
  EXPECT_EQ(trans_->QueuedVideoFrames(), 0u);
}

// Pictures due later wait for their time on the main loop's clock, to the millisecond; of the
// pictures due at a tick the newest is shown and the older ones are dropped as late.
TEST_F(MicTrans, APictureIsShownAtItsDueTimeNotBeforeAndLatePicturesGiveWayToTheNewestDue) {
  AddVideoDueIn(1000, 40);
  AddVideoDueIn(1040, 80);
  AddVideoDueIn(1080, 120);
  EXPECT_EQ(trans_->NextVideoCheck(loop_.loop().now()), loop_.loop().now() + 40ms);
  loop_.advance(39ms);
  EXPECT_EQ(Tick(), -1) << "1 ms before its time";
  loop_.advance(1ms);
  EXPECT_EQ(Tick(), 1000);
  EXPECT_EQ(Tick(), -1) << "the next is not due yet";
  EXPECT_EQ(trans_->NextVideoCheck(loop_.loop().now()), loop_.loop().now() + 40ms);
  loop_.advance(100ms);  // a late tick: 1040 and 1080 are both due
  EXPECT_EQ(Tick(), 1080);
  EXPECT_EQ(trans_->QueuedVideoFrames(), 0u) << "1040 was dropped, not kept for the next tick";
}

// With nothing queued the next look is the stall, timed from the last arrival; a picture held
// back by the sound is looked at again shortly, and without pictures flowing nothing is due.
TEST_F(MicTrans, TheNextCheckIsTheStallWhenNothingIsQueued) {
  const auto now = [&] { return loop_.loop().now(); };
  EXPECT_EQ(trans_->NextVideoCheck(now()), std::nullopt) << "nothing flows yet";
  AddVideo(1000);
  AddAudio(1000);
  ASSERT_EQ(Tick(), 1000);
  Pull();
  clock_.Advance(1200);
  EXPECT_EQ(trans_->NextVideoCheck(now()), now() + std::chrono::milliseconds(QVMobileRTPMicTrans::kStallMs - 1200));
  AddVideo(1400);  // more than 300 ms ahead of the sound
  EXPECT_EQ(Tick(), -1);
  EXPECT_EQ(trans_->NextVideoCheck(now()), now() + std::chrono::milliseconds(QVMobileRTPMicTrans::kSoundWaitRetryMs));
}

TEST_F(MicTrans, StampsAreComparedAcrossTheThirtyTwoBitWrap) {
  AddVideo(0xFFFFFF00u);
  AddAudio(0xFFFFFF00u);
  ASSERT_EQ(Tick(), 0xFFFFFF00u);
  Pull();
  AddVideo(0x00000010u);  // 272 ms later, across the wrap
  EXPECT_EQ(Tick(), 0x10) << "within the window, not 4 billion ms behind";
}

TEST_F(MicTrans, SwitchedOffAudioIsDroppedAndStallsIntoThreeThenResumes) {
  AddVideo(1000);
  AddAudio(1000);
  ASSERT_EQ(Tick(), 1000);
  Pull();
  TakeEvents();
  trans_->SwitchAudio(false);
  AddAudio(1020);
  EXPECT_EQ(trans_->QueuedAudioFrames(), 0u) << "dropped while off";
  for (float s : Pull()) ASSERT_EQ(s, 0.0f);
  AddVideo(1400);
  EXPECT_EQ(Tick(), -1) << "waits for a sound clock that no longer moves";
  clock_.Advance(5000);
  Pull();
  EXPECT_EQ(TakeEvents(), (Events{{3, 1}}));
  EXPECT_EQ(Tick(), 1400) << "flows freely once the sound stalled";
  trans_->SwitchAudio(true);
  AddAudio(1500);
  Pull();
  EXPECT_EQ(TakeEvents(), (Events{{2, 1}}));
}

TEST_F(MicTrans, SwitchedOnVideoReportsTwoAgainOnItsFirstFrame) {
  AddVideo(1000);
  ASSERT_EQ(Tick(), 1000);
  TakeEvents();
  trans_->SwitchVideo(false);
  AddVideo(1040);
  EXPECT_EQ(Tick(), -1);
  trans_->SwitchVideo(true);
  AddVideo(1080);
  EXPECT_EQ(Tick(), 1080);
  EXPECT_EQ(TakeEvents(), (Events{{2, 1}}));
}

TEST_F(MicTrans, EventsFromTheRenderThreadArriveOnMainInOrderWithoutWaiting) {
  AddVideo(1000);
  ASSERT_EQ(Tick(), 1000);  // (6, 2) on main
  TakeEvents();
  // On a render thread: audio first (2 again), then a stall (3), then audio back (2).
  std::thread render([&] {
    AddAudio(1000);
    Pull();
    clock_.Advance(5000);
    Pull();
    AddAudio(1100);
    Pull();
  });
  render.join();  // finishes although the main thread has not looked at its posts
  EXPECT_TRUE(events_.empty()) << "nothing is delivered off the main thread";
  loop_.runUntilIdle();
  EXPECT_EQ(TakeEvents(), (Events{{2, 1}, {3, 1}, {2, 1}}));
}

TEST_F(MicTrans, DetachedObjectRaisesNothing) {
  trans_->DetachEvents();
  AddVideo(1000);
  EXPECT_EQ(Tick(), 1000);
  loop_.runUntilIdle();
  EXPECT_TRUE(events_.empty());
}

}  // namespace
