// Three microphones played through the engine facade for a minute: the real media library
// against the loopback media server, the sound into SDL's dummy audio device, the pictures
// drawn by the facade's 30 ms video tick. Reports the CPU share of the process and the
// latency from a video frame's arrival (the loopback server sends each packet when it is due,
// so arrival is its planned send time) to the tick that presents it, against the configured
// jitter delay.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "MediaBenchSupport.h"
#include "liveroom/CocoaMediaEngine.h"
#include "media/CMediaSettings.h"
#include "media/QVAudioManager.h"
#include "media/QVMobileRTPMicTrans.h"
#include "media/QVMobileRTP_Cocoa.h"
#include "media/QVMovieFrame.h"
#include "media/QVMovieGLView_Cocoa.h"
#include "media/VideoFrameSink.h"
#include "peers/media/LoopbackMediaServer.h"
#include "platform/TestMainLoop.h"
#include "support/TestSupport.h"

namespace {

constexpr int kSlots = 3;
constexpr int32_t kJitterDelayMs = 2200;
constexpr uint32_t kBaseTs = 100000;

int64_t Speaker(int i) { return 5001 + i; }
uint32_t AudioSsrc(int i) { return 0x5100u + static_cast<uint32_t>(i); }
uint32_t VideoSsrc(int i) { return 0x5200u + static_cast<uint32_t>(i); }

// Stands between the engine and the video area's views: after each picture the display tick
// had drawn, notes its latency since its planned send time (main thread only).
class StampingSink : public VideoFrameSink {
 public:
  StampingSink(std::shared_ptr<VideoFrameSink> area, const peers::LoopbackMediaServer& server,
               std::vector<int64_t>& latencies)
      : area_(std::move(area)), server_(server), latencies_(latencies) {}
  void videoFramesWaiting() override { area_->videoFramesWaiting(); }
  void drawVideoFrame(int slot, const SharedVideoFrame& frame) override {
    area_->drawVideoFrame(slot, frame);
    const int64_t planned = static_cast<int64_t>(static_cast<uint32_t>(frame->timeStamp) - kBaseTs);
    latencies_.push_back(server_.nowMs() - server_.streamStartMs() - planned);
  }

 private:
  std::shared_ptr<VideoFrameSink> area_;
  const peers::LoopbackMediaServer& server_;
  std::vector<int64_t>& latencies_;
};

// CI's one pass sets KUV_BENCH_SHORT: the run then lasts seconds instead of a minute.
bool ShortMode() {
  const char* value = std::getenv("KUV_BENCH_SHORT");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

void BM_ThreeSlotsToTheSdlDummyDevice(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // a person's sound card is not needed (nor wanted)
  const int seconds = ShortMode() ? 5 : 60;
  const auto video = peers::MediaClip::ReadFile(testsupport::dataPath("media/v640.h264"));
  const auto audio = peers::MediaClip::ReadFile(testsupport::dataPath("media/a24.aac"));
  if (!video || !audio) {
    state.SkipWithError("clips missing");
    return;
  }
  const CMediaSettings saved = CMediaSettings::Get();
  CMediaSettings settings = saved;
  settings.localPortFirst = 0;
  CMediaSettings::Set(settings);
  for (auto _ : state) {
    platform::TestMainLoop loop(platform::ClockMode::Real);
    QVAudioManager::SetOutputConfig(AudioOutputConfig{});  // the SDL device
    peers::LoopbackMediaServerConfig config;
    config.controlKey = settings.controlKey;
    config.jitterDelay = kJitterDelayMs;
    config.loops = 0;
    config.lifetime = std::chrono::seconds(seconds + 30);
    for (int i = 0; i < kSlots; ++i) {
      config.speakers.push_back(
          mediabench::ClipSpeaker(Speaker(i), AudioSsrc(i), VideoSsrc(i), *video, *audio, kBaseTs));
    }
    peers::LoopbackMediaServer server(config);
    std::vector<int64_t> latencies;
    const double cpuBefore = mediabench::CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    // The live room's engine with its video area: the views and their display tick.
    auto engine = CocoaMediaEngine::create();
    QVMobileRTP_Cocoa* facade = &engine->facade();
    auto stamping = std::make_shared<StampingSink>(std::shared_ptr<VideoFrameSink>(engine, &engine->videoViews()),
                                                   server, latencies);
    facade->setVideoFrameSink(stamping);
    facade->setRoomId("8800");
    facade->setUserId("123456789");
    facade->setUserNickName("bench");
    facade->setPasswordMD5("0123456789abcdef0123456789abcdef");
    facade->setSessionKey("4242");
    facade->setCmsAddr("127.0.0.1");
    facade->setCmsPort(std::to_string(server.port()));
    bool played = true;
    for (int i = 0; i < kSlots; ++i) {
      facade->setConfigItem(RTPMediaConfigItem{640, 480, 25, 26, 24, 0, 7, 24000, 1, 16, 32, 40}, i);
      RTPMicItem mic;
      mic.speakerUserId = std::to_string(Speaker(i));
      mic.audioChannelID = std::to_string(AudioSsrc(i));
      mic.videoChannelID = std::to_string(VideoSsrc(i));
      facade->setMicUserItem(mic, i);
      engine->playWithMicIndex(i);
      played = facade->getRTPCocoaEventWithMicIndex(i) == kQVMobileRTPEventPlayRequested && played;
    }
    loop.runUntil([] { return false; }, std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = mediabench::CpuSeconds() - cpuBefore;
    int playing = 0;
    uint64_t droppedSound = 0;
    for (int i = 0; i < kSlots; ++i) {
      playing += facade->getRTPCocoaEventWithMicIndex(i) == kQVMobileRTPEventPlaying;
      if (auto playout = facade->bridge().Playout(i)) droppedSound += playout->DroppedAudioFrames();
    }
    for (int i = 0; i < kSlots; ++i) engine->closeWithMicIndex(i);
    engine->closeMobileRTP();
    stamping.reset();
    engine.reset();
    loop.runUntilIdle();
    QVAudioManager::releaseAudioManager();
    if (!played) state.SkipWithError("a slot could not play");

    // Pictures of the first seconds wait for the start delay; the rest show the steady latency.
    const auto mean = [&](size_t from) {
      double sum = 0;
      for (size_t i = from; i < latencies.size(); ++i) sum += static_cast<double>(latencies[i]);
      return from < latencies.size() ? sum / static_cast<double>(latencies.size() - from) : 0.0;
    };
    // The first ten seconds of three slots at 25 pictures a second.
    const size_t steadyFrom = std::min(latencies.size(), static_cast<size_t>(kSlots * 25 * 10));
    state.counters["cpu_share"] = cpu / wall;
    state.counters["pictures_presented"] = static_cast<double>(latencies.size());
    state.counters["slots_playing"] = playing;
    state.counters["jitter_delay_ms"] = kJitterDelayMs;
    state.counters["arrival_to_present_ms"] = mean(0);
    state.counters["over_jitter_delay_ms"] = mean(0) - kJitterDelayMs;
    state.counters["over_jitter_delay_after_10s_ms"] = mean(steadyFrom) - kJitterDelayMs;
    state.counters["sound_frames_dropped_behind"] = static_cast<double>(droppedSound);
  }
  CMediaSettings::Set(saved);
}
BENCHMARK(BM_ThreeSlotsToTheSdlDummyDevice)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
