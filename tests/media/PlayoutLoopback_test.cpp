// The engine facade end to end: the real media library against the loopback media server on
// 127.0.0.1, the audio output pulled by hand on a render thread, the video views drawn by the
// main loop's 30 ms tick. The waits are bounded real-time waits for the network, not
// thresholds: every assertion is about what arrived, in which order and with which bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <tuple>
#include <vector>

#include "MediaClips.h"
#include "PlayoutTestKit.h"
#include "TickingVideoSink.h"
#include "media/AACDec.h"
#include "media/CMediaSettings.h"
#include "media/QVMobileRTPMicTrans.h"
#include "media/QVMobileRTP_Cocoa.h"
#include "media/QVMovieGLView_Cocoa.h"
#include "media/SoftwareYuvRenderer.h"
#include "media/ThreadedAudioDevice.h"
#include "peers/media/LoopbackMediaServer.h"
#include "platform/TestMainLoop.h"

using namespace mediatest;
using namespace std::chrono_literals;

namespace {

// How long a real-time loopback step may take before the test gives up: an upper bound only,
// generous for three decoders under the thread sanitizer on a loaded 2-core machine.
constexpr auto kPlayoutUpperBound = std::chrono::seconds(120);

int64_t PlayoutSpeaker(int i) { return 3001 + i; }
uint32_t PlayoutAudioSsrc(int i) { return 0x1100u + static_cast<uint32_t>(i); }
uint32_t PlayoutVideoSsrc(int i) { return 0x2100u + static_cast<uint32_t>(i); }

const std::vector<uint8_t>& PlayoutAudioClip() {
  static const auto clip = readFile("media/a24.aac");
  return clip;
}

peers::MediaSpeaker MakePlayoutSpeaker(int i) {
  static const auto video = readFile("media/v320.h264");
  peers::MediaSpeaker s;
  s.userId = PlayoutSpeaker(i);
  s.audioSsrc = PlayoutAudioSsrc(i);
  s.videoSsrc = PlayoutVideoSsrc(i);
  peers::ClipPacketOptions o;
  o.baseTs = 70000u * static_cast<uint32_t>(i + 1);
  o.ssrc = s.videoSsrc;
  o.firstSeq = static_cast<uint16_t>(100 * i);
  o.payloadType = 96;
  s.video = peers::MediaClip::PacketiseVideo(video, o);
  o.ssrc = s.audioSsrc;
  o.payloadType = 97;
  s.audio = peers::MediaClip::PacketiseAudio(PlayoutAudioClip(), o);
  return s;
}

// The clip decoded by a decoder of its own into the given output format, frame after frame.
std::vector<float> ReferenceSamples(int rate, int channels) {
  AACDec dec;
  dec.SetOutputFormat(rate, channels);
  dec.Init(32000, 24000, 16, 1);
  std::vector<float> all;
  for (const auto& f : splitAdts(PlayoutAudioClip())) {
    QVMovieFrame* out = nullptr;
    if (dec.Decode(reinterpret_cast<const char*>(f.data()), static_cast<int>(f.size()), out, 0, false) > 0 && out) {
      const auto* pcm = static_cast<QVAudioFrame*>(out);
      const auto* s = reinterpret_cast<const float*>(pcm->data->GetBuffer());
      all.insert(all.end(), s, s + pcm->data->GetLength() / 4);
    }
    if (out) out->release();
  }
  return all;
}

using SlotReport = std::tuple<int, int, int>;

class PlayoutDelegate : public QVMobileRTPCocoaDelegate {
 public:
  void qvMobileRTPCocoaEventChange(QVMobileRTP_Cocoa&, int previous, int current, int slot) override {
    EXPECT_TRUE(platform::RunLoop::main().isMainThread());
    reports.emplace_back(previous, current, slot);
  }
  [[nodiscard]] std::vector<SlotReport> Of(int slot) const {
    std::vector<SlotReport> out;
    for (const auto& r : reports)
      if (std::get<2>(r) == slot) out.push_back(r);
    return out;
  }
  std::vector<SlotReport> reports;
};

class PlayoutLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CMediaSettings::Get();
    CMediaSettings settings = saved_;
    settings.localPortFirst = 0;
    CMediaSettings::Set(settings);
  }
  void TearDown() override { CMediaSettings::Set(saved_); }

  static peers::LoopbackMediaServerConfig Config(int speakers) {
    peers::LoopbackMediaServerConfig config;
    config.controlKey = CMediaSettings::Get().controlKey;
    for (int i = 0; i < speakers; ++i) config.speakers.push_back(MakePlayoutSpeaker(i));
    config.jitterDelay = 600;  // short playout delay: the clip is 2 s long
    config.lifetime = 60s;
    return config;
  }

  std::shared_ptr<QVMobileRTP_Cocoa> MakeFacade(uint16_t port, int slots,
                                                const std::shared_ptr<PlayoutDelegate>& delegate) {
    auto facade = QVMobileRTP_Cocoa::create();
    facade->setDelegate(delegate);
    facade->setRoomId("8800");
    facade->setUserId("123456789");
    facade->setUserNickName("nick");
    facade->setPasswordMD5("0123456789abcdef0123456789abcdef");
    facade->setSessionKey("4242");
    facade->setCmsAddr("127.0.0.1");
    facade->setCmsPort(std::to_string(port));
    for (int i = 0; i < slots; ++i) {
      facade->setConfigItem(RTPMediaConfigItem{320, 240, 25, 26, 24, 0, 7, 24000, 1, 16, 32, 40}, i);
      RTPMicItem mic;
      mic.speakerUserId = std::to_string(PlayoutSpeaker(i));
      mic.audioChannelID = std::to_string(PlayoutAudioSsrc(i));
      mic.videoChannelID = std::to_string(PlayoutVideoSsrc(i));
      facade->setMicUserItem(mic, i);
    }
    return facade;
  }

  CMediaSettings saved_;
};

struct OutputCase {
  AudioFormat format;
  float tolerance;  // per sample
};

class PlayoutOutput : public PlayoutLoopback, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(PlayoutOutput, DelegateSeesTheSlotPlayAndTheOutputCarriesTheDecodedSound) {
  const OutputCase c = GetParam();
  // The whole clip waits in the playout queue, unpulled: none of it may count as behind.
  CMediaSettings keepAll = CMediaSettings::Get();
  keepAll.queuedAudioLimitMs = 600'000;
  CMediaSettings::Set(keepAll);
  platform::TestMainLoop loop(platform::ClockMode::Real);
  auto device = std::make_shared<NullAudioDevice>();
  ScopedAudioOutput output(device, c.format);
  peers::LoopbackMediaServer server(Config(1));
  auto delegate = std::make_shared<PlayoutDelegate>();
  auto facade = MakeFacade(server.port(), 1, delegate);
  auto sink = TickingVideoSink::For(facade);
  auto view = sink->AddView(0);
  ASSERT_TRUE(facade->playWithMicIndex(0));

  // Video reaches the view through the display tick; the audio waits in the playout queue, unpulled.
  auto playout = facade->bridge().Playout(0);
  ASSERT_TRUE(playout);
  const auto reference = ReferenceSamples(c.format.sampleRate, c.format.channels);
  const size_t frames = splitAdts(PlayoutAudioClip()).size();
  ASSERT_TRUE(loop.runUntil([&] { return view->presentCount() > 0 && playout->QueuedAudioFrames() >= frames; },
                            kPlayoutUpperBound))
      << view->presentCount() << " pictures, " << playout->QueuedAudioFrames() << " sound frames";
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->pixelWidth(), 320);

  // The render thread pulls the whole clip in cycles of 1024 frames.
  std::vector<float> pulled;
  std::thread render([&] {
    const size_t perFrame = static_cast<size_t>(c.format.channels);
    while (pulled.size() < reference.size()) {
      ASSERT_TRUE(device->Pull(1024));
      const auto& b = device->Buffer(0);
      const size_t n = 1024 * perFrame;
      for (size_t i = 0; i < n; ++i) {
        if (c.format.bytesPerSample == 4) {
          float s;
          std::memcpy(&s, b.data() + i * 4, 4);
          pulled.push_back(s);
        } else {
          int16_t s;
          std::memcpy(&s, b.data() + i * 2, 2);
          pulled.push_back(static_cast<float>(s) / 32767.0f);
        }
      }
    }
  });
  render.join();
  ASSERT_GE(pulled.size(), reference.size());
  size_t worstAt = 0;
  float worst = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    const float d = std::abs(pulled[i] - reference[i]);
    if (d > worst) {
      worst = d;
      worstAt = i;
    }
  }
  EXPECT_LE(worst, c.tolerance) << "sample " << worstAt << " of " << reference.size();

  ASSERT_TRUE(loop.runUntil([&] { return delegate->Of(0).size() >= 4; }, kPlayoutUpperBound));
  EXPECT_EQ(delegate->Of(0), (std::vector<SlotReport>{{0, 1, 0}, {1, 6, 0}, {6, 2, 0}, {2, 2, 0}}));
  EXPECT_TRUE(facade->closeWithMicIndex(0));
  facade->closeMobileRTP();
}

INSTANTIATE_TEST_SUITE_P(Formats, PlayoutOutput,
                         ::testing::Values(OutputCase{{48000, 2, 4, true}, 0.0f},  // bit-exact through floats
                                           OutputCase{{24000, 1, 4, true}, 0.0f},  // a capturing 24 kHz mono device
                                           OutputCase{{48000, 2, 2, true}, 1.0f / 32767.0f}));  // one step of 16 bits

// One microphone's sound stops at the server while its pictures and the other microphone go
// on: after 5 s without sound the slot reports 3, and 2 when the sound resumes. Then its
// pictures stop (4) and its sound too (5); when both come back the slot plays again (only
// pictures lead out of 5). The other slot reports nothing all along.
TEST_F(PlayoutLoopback, AStoppedStreamStallsItsSlotAloneAndTheSlotRecoversWhenItResumes) {
  platform::TestMainLoop loop(platform::ClockMode::Real);
  // Pictures are drawn for half a minute: by the software converter, since the thread
  // sanitizer, which does not see inside Mesa, takes its rasteriser's fences for races.
  QVMovieGLView_Cocoa::SetRendererFactory([] { return std::make_unique<SoftwareYuvRenderer>(); });
  // The paced device takes the sound as a sound card would, so sound can run dry and stall.
  ScopedAudioOutput output(std::make_shared<ThreadedAudioDevice>(), AudioFormat{48000, 2, 4, true});
  auto config = Config(2);
  config.loops = 0;
  config.jitterDelay = 1100;  // the shortest the engine takes from a login reply (above 1000)
  peers::LoopbackMediaServer server(config);
  auto delegate = std::make_shared<PlayoutDelegate>();
  auto facade = MakeFacade(server.port(), 2, delegate);
  auto sink = TickingVideoSink::For(facade);
  for (int i = 0; i < 2; ++i) sink->AddView(i);
  const auto seen = [&](int slot, const SlotReport& r) {
    const auto reports = delegate->Of(slot);
    return std::find(reports.begin(), reports.end(), r) != reports.end();
  };
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(facade->playWithMicIndex(i));
  ASSERT_TRUE(loop.runUntil([&] { return seen(0, {2, 2, 0}) && seen(1, {2, 2, 1}); }, 30s));
  const size_t otherBefore = delegate->Of(1).size();

  const auto soundStopped = std::chrono::steady_clock::now();
  server.muteStream(PlayoutAudioSsrc(0), true);
  ASSERT_TRUE(loop.runUntil([&] { return seen(0, {2, 3, 0}); }, 30s));
  EXPECT_GE(std::chrono::steady_clock::now() - soundStopped, 5s) << "a stall is 5 s without sound";
  server.muteStream(PlayoutAudioSsrc(0), false);
  ASSERT_TRUE(loop.runUntil([&] { return seen(0, {3, 2, 0}); }, 30s));
  // Pictures first (while sound plays, pictures behind it are dropped, so none are left
  // queued), then the sound too.
  server.muteStream(PlayoutVideoSsrc(0), true);
  ASSERT_TRUE(loop.runUntil([&] { return seen(0, {2, 4, 0}); }, 30s));
  server.muteStream(PlayoutAudioSsrc(0), true);
  ASSERT_TRUE(loop.runUntil([&] { return seen(0, {4, 5, 0}); }, 30s));
  server.muteStream(PlayoutAudioSsrc(0), false);
  server.muteStream(PlayoutVideoSsrc(0), false);
  ASSERT_TRUE(loop.runUntil([&] { return seen(0, {5, 2, 0}); }, 30s));

  const auto reports = delegate->Of(0);
  const auto from = std::find(reports.begin(), reports.end(), SlotReport{2, 3, 0});
  EXPECT_EQ(std::vector<SlotReport>(from, reports.end()),
            (std::vector<SlotReport>{{2, 3, 0}, {3, 2, 0}, {2, 4, 0}, {4, 5, 0}, {5, 2, 0}}));
  EXPECT_EQ(delegate->Of(1).size(), otherBefore) << "the other microphone played on";
  EXPECT_EQ(facade->getRTPCocoaEventWithMicIndex(1), kQVMobileRTPEventPlaying);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(facade->closeWithMicIndex(i));
  facade->closeMobileRTP();
  facade.reset();
  loop.runUntilIdle();
  QVMovieGLView_Cocoa::SetRendererFactory(nullptr);
}

TEST_F(PlayoutLoopback, ThreeSlotsPlayAtOnceAndReopenCleanly) {
  platform::TestMainLoop loop(platform::ClockMode::Real);
  auto device = std::make_shared<NullAudioDevice>();
  ScopedAudioOutput output(device, AudioFormat{48000, 2, 4, true});
  auto config = Config(3);
  config.loops = 0;
  peers::LoopbackMediaServer server(config);
  auto delegate = std::make_shared<PlayoutDelegate>();
  auto facade = MakeFacade(server.port(), 3, delegate);
  auto sink = TickingVideoSink::For(facade);
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(facade->playWithMicIndex(i));
    auto shown = [&] {
      for (int i = 0; i < 3; ++i)
        if (facade->getRTPCocoaEventWithMicIndex(i) != kQVMobileRTPEventPlaying) return false;
      return true;
    };
    ASSERT_TRUE(loop.runUntil(shown, kPlayoutUpperBound));
    std::thread render([&] {
      for (int k = 0; k < 20; ++k) device->Pull(1024);
    });
    render.join();
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(facade->closeWithMicIndex(i));
      EXPECT_EQ(facade->getRTPCocoaEventWithMicIndex(i), kQVMobileRTPEventReady);
      // The speaker comes back for the next cycle.
      RTPMicItem mic;
      mic.speakerUserId = std::to_string(PlayoutSpeaker(i));
      mic.audioChannelID = std::to_string(PlayoutAudioSsrc(i));
      mic.videoChannelID = std::to_string(PlayoutVideoSsrc(i));
      facade->setMicUserItem(mic, i);
    }
    EXPECT_EQ(facade->handDueVideoFrames(loop.now()), std::nullopt) << "no slot left to hand pictures of";
  }
  EXPECT_TRUE(facade->closeMobileRTP());
  facade.reset();
  loop.runUntilIdle();
}

}  // namespace
