// The performers' video views and their one display tick on the main loop's virtual clock: the
// tick runs when the engine tells of pictures and then at the times the engine names, never
// before; the real engine's pictures reach the slot's view through it.
#include "liveroom/PerformerVideoViews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "liveroom/CocoaMediaEngine.h"
#include "media/CChatMediaLibV1.h"
#include "media/CMediaSettings.h"
#include "media/CQVDataBuf.h"
#include "media/NullAudioDevice.h"
#include "media/QVAudioManager.h"
#include "media/QVMovieGLView_Cocoa.h"
#include "media/SoftwareYuvRenderer.h"
#include "platform/TestMainLoop.h"

using namespace std::chrono_literals;

namespace {

// A grey w x h picture stamped `stamp`.
SharedVideoFrame PerformerGreyFrame(int w, int h, uint32_t stamp) {
  auto frame = QVRef<QVVideoFrameYUV>::Adopt(new QVVideoFrameYUV());
  frame->width = static_cast<uint32_t>(w);
  frame->height = static_cast<uint32_t>(h);
  frame->timeStamp = stamp;
  const std::vector<unsigned char> luma(static_cast<size_t>(w) * static_cast<size_t>(h), 128);
  const std::vector<unsigned char> chroma(static_cast<size_t>((w + 1) / 2) * static_cast<size_t>((h + 1) / 2), 128);
  frame->luma = new CQVDataBuf(luma.data(), static_cast<int>(luma.size()));
  frame->chromaB = new CQVDataBuf(chroma.data(), static_cast<int>(chroma.size()));
  frame->chromaR = new CQVDataBuf(chroma.data(), static_cast<int>(chroma.size()));
  return ShareVideoFrame(QVRef<QVVideoFrame>::Adopt(frame.take()));
}

// The engine's side, scripted: the times the tick asked at, one picture of slot 1 per call
// while any are left, and the next time to ask that the script names.
struct PerformerScriptedEngine {
  std::vector<platform::Duration> askedAt;  // since the start
  std::vector<std::optional<platform::Duration>> nextAfterStart;
  std::weak_ptr<PerformerVideoViews> views;
  platform::TimePoint start;
  uint32_t stamp = 1000;

  std::optional<platform::TimePoint> handDue(platform::TimePoint now) {
    askedAt.push_back(now - start);
    if (auto v = views.lock()) v->drawVideoFrame(1, PerformerGreyFrame(320, 240, stamp += 40));
    if (askedAt.size() > nextAfterStart.size() || !nextAfterStart[askedAt.size() - 1]) return std::nullopt;
    return start + *nextAfterStart[askedAt.size() - 1];
  }
};

class PerformerDisplayTick : public ::testing::Test {
 protected:
  PerformerDisplayTick() {
    QVMovieGLView_Cocoa::SetRendererFactory([] { return std::make_unique<SoftwareYuvRenderer>(); });
  }
  ~PerformerDisplayTick() override { QVMovieGLView_Cocoa::SetRendererFactory(nullptr); }
  platform::TimePoint Now() { return loop_.loop().now(); }
  // Views whose display tick asks `engine`, which names the next times given (after now).
  std::shared_ptr<PerformerVideoViews> ViewsOf(PerformerScriptedEngine& engine,
                                               std::vector<std::optional<platform::Duration>> next);

  platform::TestMainLoop loop_;
};

std::shared_ptr<PerformerVideoViews> PerformerDisplayTick::ViewsOf(
    PerformerScriptedEngine& engine, std::vector<std::optional<platform::Duration>> next) {
  engine.start = Now();
  engine.nextAfterStart = std::move(next);
  auto views = PerformerVideoViews::create([&engine](platform::TimePoint now) { return engine.handDue(now); });
  engine.views = views;
  return views;
}

TEST_F(PerformerDisplayTick, RunsWhenToldAndThenAtTheTimesTheEngineNamesNeverBefore) {
  PerformerScriptedEngine engine;
  auto views = ViewsOf(engine, {40ms, 80ms, std::nullopt});
  const auto view = views->view(1);
  loop_.advance(100ms);
  EXPECT_TRUE(engine.askedAt.empty()) << "no beat of its own: nothing runs until the engine tells";

  engine.start = Now();
  views->videoFramesWaiting();
  ASSERT_EQ(engine.askedAt.size(), 1u);
  EXPECT_EQ(view->presentCount(), 1u) << "drawn at once";
  EXPECT_EQ(views->nextTick(), Now() + 40ms);
  loop_.advance(39ms);
  EXPECT_EQ(engine.askedAt.size(), 1u) << "1 ms before the next picture is due";
  loop_.advance(1ms);
  ASSERT_EQ(engine.askedAt.size(), 2u);
  EXPECT_EQ(engine.askedAt[1], 40ms);
  loop_.advance(200ms);
  EXPECT_EQ(engine.askedAt, (std::vector<platform::Duration>{0ms, 40ms, 80ms}));
  EXPECT_EQ(view->presentCount(), 3u);
  EXPECT_EQ(views->nextTick(), std::nullopt) << "the engine named no time: the tick waits to be told";
  EXPECT_EQ(loop_.loop().pendingTimerCount(views.get()), 0u);
}

// Told again before a named time, the tick runs now and keeps one schedule, not two.
TEST_F(PerformerDisplayTick, BeingToldAgainReplacesThePendingRun) {
  PerformerScriptedEngine engine;
  auto views = ViewsOf(engine, {50ms, 60ms, std::nullopt});
  views->videoFramesWaiting();
  loop_.advance(10ms);
  views->videoFramesWaiting();
  EXPECT_EQ(loop_.loop().pendingTimerCount(views.get()), 1u);
  loop_.advance(100ms);
  EXPECT_EQ(engine.askedAt, (std::vector<platform::Duration>{0ms, 10ms, 60ms}));
}

TEST_F(PerformerDisplayTick, APendingRunHoldsTheViewsWeaklyAndADroppedSlotDrawsNothing) {
  PerformerScriptedEngine engine;
  auto views = ViewsOf(engine, {40ms, 80ms});
  auto first = views->view(1);
  views->videoFramesWaiting();
  views->drop(1);
  EXPECT_NE(views->view(1), first) << "a closed slot gets a new view";
  views->drop(1);
  views->videoFramesWaiting();  // the engine hands a picture of slot 1: no view to draw it in
  EXPECT_EQ(first->presentCount(), 1u);
  std::weak_ptr<PerformerVideoViews> weak = views;
  views.reset();
  EXPECT_TRUE(weak.expired());
  loop_.advance(100ms);
  EXPECT_EQ(engine.askedAt.size(), 2u) << "nothing runs for views that are gone";
}

// Drawing slower than pictures come must leave the main thread time for the rest: a run follows
// the previous one no sooner than that one took (on the real clock; only lower bounds asserted).
TEST(PerformerDisplayTickDuty, ARunFollowsNoSoonerThanThePreviousOneTook) {
  platform::TestMainLoop loop(platform::ClockMode::Real);
  std::vector<platform::TimePoint> runs;
  auto views = PerformerVideoViews::create([&](platform::TimePoint now) -> std::optional<platform::TimePoint> {
    runs.push_back(now);
    std::this_thread::sleep_for(20ms);  // a slow draw
    return std::nullopt;
  });
  views->videoFramesWaiting();
  views->videoFramesWaiting();  // told again at once: waits its turn
  EXPECT_EQ(runs.size(), 1u);
  ASSERT_TRUE(loop.loop().runUntil([&] { return runs.size() == 2; }, 10s));
  EXPECT_GE(runs[1] - runs[0], 40ms) << "a 20 ms run, then at least 20 ms for the rest of the main thread";
}

// The media library as the engine drives it, playing nothing.
class PerformerSilentLib : public CChatMediaLibV1 {
 public:
  int Create(int, int64_t, const char*, const char*, uint16_t) override {
    created_ = true;
    return 1;
  }
  bool IsCreated() override { return created_; }
  void Close() override { created_ = false; }
  void SetUserSessionKey(int) override {}
  bool SetCmsAddr(uint8_t, int16_t, const char*, uint16_t) override { return true; }
  void SetRadioMicListenState(bool) override {}
  bool GetRadioMicListenState() override { return false; }
  int SetSpeakerInfo(uint8_t, int16_t, int64_t, int, int) override { return 1; }

 private:
  bool created_ = false;
};

class PerformerViewsEngine : public PerformerDisplayTick {
 protected:
  PerformerViewsEngine() {
    AudioOutputConfig output;
    output.makeDevice = [] { return std::make_shared<NullAudioDevice>(); };
    QVAudioManager::SetOutputConfig(std::move(output));
    engine_ = CocoaMediaEngine::create([] { return std::make_unique<PerformerSilentLib>(); });
    engine_->setRoomId("8800");
    engine_->setUserId("123456789");
    engine_->setUserNickName("nick");
    engine_->setPasswordMD5("0123456789abcdef0123456789abcdef");
    engine_->setSessionKey("4242");
    engine_->setCmsAddr("127.0.0.1");
    engine_->setCmsPort("4000");
    for (int slot = 0; slot < 3; ++slot) {
      engine_->setConfigItem(RTPMediaConfigItem{320, 240, 25, 26, 0, 0, 7, 24000, 1, 16, 32, 40}, slot);
      RTPMicItem mic;
      mic.speakerUserId = std::to_string(kSpeaker + slot);
      engine_->setMicUserItem(mic, slot);
    }
  }
  ~PerformerViewsEngine() override {
    engine_.reset();
    QVAudioManager::releaseAudioManager();
    QVAudioManager::SetOutputConfig(AudioOutputConfig{});
    CMediaSettings::Set(saved_);
  }
  void Video(int slot, uint32_t stamp) {
    const SharedVideoFrame frame = PerformerGreyFrame(320, 240, stamp);
    engine_->facade().bridge().DrawMediaData(kSpeaker + slot, 1, frame.get(), 0);
  }

  static constexpr int64_t kSpeaker = 7001;
  CMediaSettings saved_ = CMediaSettings::Get();
  std::shared_ptr<CocoaMediaEngine> engine_;
};

TEST_F(PerformerViewsEngine, AViewPerSlotMadeAsTheRoomShowsItWithItsRendererMadeAtPlay) {
  auto view = engine_->getPresentMoviewViewWithMicIndex(1);
  ASSERT_TRUE(view);
  EXPECT_EQ(view, engine_->getPresentMoviewViewWithMicIndex(1));
  EXPECT_EQ(engine_->getPresentMoviewViewWithMicIndex(3), nullptr);
  EXPECT_EQ(view->width(), 320);
  EXPECT_EQ(view->height(), 240);
  EXPECT_EQ(view->videoWidthScale(), 4);
  EXPECT_EQ(view->videoHeightScale(), 3);
  EXPECT_EQ(view->cutVideoBaseSide(), 1);
  EXPECT_TRUE(view->flexibleSize());
  EXPECT_EQ(view->renderer(), nullptr);
  engine_->playWithMicIndex(1);
  EXPECT_TRUE(view->renderer()) << "made at play, during the start delay, not at the first picture";
  engine_->closeWithMicIndex(1);
  EXPECT_NE(engine_->getPresentMoviewViewWithMicIndex(1), view) << "a closed slot gets a new view";
  auto never = engine_->getPresentMoviewViewWithMicIndex(2);
  engine_->closeWithMicIndex(2);
  EXPECT_EQ(engine_->getPresentMoviewViewWithMicIndex(2), never) << "a slot never played keeps its view";
}

// Pictures queued by the render thread reach each playing slot's own view once the main loop
// runs the engine's wake-up: no fixed beat stands between them.
TEST_F(PerformerViewsEngine, PicturesReachTheirSlotsViewOnTheDisplayTick) {
  engine_->playWithMicIndex(0);
  engine_->playWithMicIndex(2);
  auto left = engine_->getPresentMoviewViewWithMicIndex(0);
  auto right = engine_->getPresentMoviewViewWithMicIndex(2);
  std::thread render([&] {
    Video(0, 1000);
    Video(2, 1000);
  });
  render.join();
  EXPECT_EQ(left->presentCount(), 0u) << "drawn on the main thread, not the render thread";
  loop_.runUntilIdle();
  EXPECT_EQ(left->presentCount(), 1u);
  EXPECT_EQ(right->presentCount(), 1u);
  EXPECT_EQ(engine_->getRTPCocoaEventWithMicIndex(0), kQVMobileRTPEventPlaying);
  Video(2, 1040);
  loop_.runUntilIdle();
  EXPECT_EQ(left->presentCount(), 1u);
  EXPECT_EQ(right->presentCount(), 2u);
  engine_->closeWithMicIndex(0);
  engine_->closeWithMicIndex(2);
}

}  // namespace
