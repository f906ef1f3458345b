// Three speakers at 640x480 25 fps with audio through the whole media library on loopback:
// the CPU share of this process, and the latency from a frame's planned send time to its
// decoded picture against the jitter delay; then the same with a 10 s network stall
// mid-stream (the backlog arrives when it ends), after which the latency should come back to
// the jitter delay and a picture should be shown within a key-frame interval (1 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MediaBenchSupport.h"
#include "media/CChatMediaLib.h"
#include "media/CMediaSettings.h"
#include "media/IUserMediaFilter.h"
#include "media/QVMovieFrame.h"
#include "peers/media/LoopbackMediaServer.h"
#include "support/TestSupport.h"

namespace {

constexpr int kSpeakers = 3;
constexpr uint32_t kBaseTs = 100000;

// Decode times of the pictures, by time stamp, on the server's clock.
class LatencySink : public IUserMediaFilter {
 public:
  explicit LatencySink(const peers::LoopbackMediaServer& server) : server_(server) {}
  void DrawMediaData(int64_t, uint8_t media, const QVMovieFrame* frame, int) override {
    if (media != 1) return;
    const int64_t at = server_.nowMs();
    std::lock_guard lock(mutex_);
    pictures_.push_back({static_cast<uint32_t>(frame->timeStamp), at});
  }
  // (planned send time relative to the stream start, latency) of every picture.
  std::vector<std::pair<int64_t, int64_t>> Latencies(int64_t streamStart) {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<int64_t, int64_t>> out;
    for (auto [ts, at] : pictures_) {
      const int64_t planned = static_cast<int64_t>(ts - kBaseTs);
      out.emplace_back(planned, at - streamStart - planned);
    }
    return out;
  }

 private:
  const peers::LoopbackMediaServer& server_;
  std::mutex mutex_;
  std::vector<std::pair<uint32_t, int64_t>> pictures_;
};

double Mean(const std::vector<int64_t>& v) {
  if (v.empty()) return 0;
  double sum = 0;
  for (int64_t x : v) sum += static_cast<double>(x);
  return sum / static_cast<double>(v.size());
}

void RunSession(benchmark::State& state, int seconds, uint32_t stallStartMs, uint32_t stallLengthMs) {
  CMediaSettings settings = CMediaSettings::Get();
  settings.localPortFirst = 0;
  CMediaSettings::Set(settings);
  const auto video = peers::MediaClip::ReadFile(testsupport::dataPath("media/v640.h264"));
  const auto audio = peers::MediaClip::ReadFile(testsupport::dataPath("media/a24.aac"));
  if (!video || !audio) {
    state.SkipWithError("clips missing");
    return;
  }
  for (auto _ : state) {
    peers::LoopbackMediaServerConfig config;
    config.controlKey = settings.controlKey;
    config.loops = 0;
    config.lifetime = std::chrono::seconds(seconds + 30);
    config.impairment.stallStartMs = stallStartMs;
    config.impairment.stallLengthMs = stallLengthMs;
    for (int i = 0; i < kSpeakers; ++i) {
      config.speakers.push_back(mediabench::ClipSpeaker(2001 + i, 0x3000u + static_cast<uint32_t>(i),
                                                        0x4000u + static_cast<uint32_t>(i), *video, *audio, kBaseTs));
    }
    peers::LoopbackMediaServer server(config);
    LatencySink sink(server);
    CChatMediaLib lib;
    const double cpuBefore = mediabench::CpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    lib.Create(1, 7, "bench", "0123456789abcdef0123456789abcdef", 29);
    lib.SetMicCount(0, kSpeakers);
    for (int16_t mic = 0; mic < kSpeakers; ++mic) {
      STRU_AUDIO_CONFIG_INFO a{7, 48000, 2, 16, 32, 40};
      STRU_VIDEO_CONFIG_INFO v{26, 640, 480, 24, 25, 0};
      lib.SetAudioConfig(0, mic, a);
      lib.SetVideoConfig(0, mic, v);
      lib.SetMadiaFilterPtr(0, mic, &sink);
      lib.SetDevPlayState(0, mic, 1, true);
      lib.SetSpeakerInfo(0, mic, config.speakers[static_cast<size_t>(mic)].userId,
                         static_cast<int>(config.speakers[static_cast<size_t>(mic)].audioSsrc),
                         static_cast<int>(config.speakers[static_cast<size_t>(mic)].videoSsrc));
    }
    lib.SetCmsAddr(0, 0, "127.0.0.1", server.port());
    lib.SetRadioMicListenState(true);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = mediabench::CpuSeconds() - cpuBefore;
    const auto latencies = sink.Latencies(server.streamStartMs());
    lib.Close();

    // After the stall: the pictures sent from its end on, and how long after its end the first
    // picture that could be on time (sent at most a delay before the end) was shown.
    std::vector<int64_t> steady, afterStall;
    const int64_t stallEnd = static_cast<int64_t>(stallStartMs) + stallLengthMs;
    const int64_t resumable = stallEnd - lib.GetJitterDelay();
    int64_t firstShownAfterStall = -1;
    for (auto [planned, latency] : latencies) {
      if (stallLengthMs == 0 || planned < static_cast<int64_t>(stallStartMs)) steady.push_back(latency);
      if (stallLengthMs == 0) continue;
      if (planned >= stallEnd) afterStall.push_back(latency);
      const int64_t shown = planned + latency;
      if (planned >= resumable && shown >= stallEnd && (firstShownAfterStall < 0 || shown < firstShownAfterStall)) {
        firstShownAfterStall = shown;
      }
    }
    state.counters["cpu_share"] = cpu / wall;
    state.counters["pictures"] = static_cast<double>(latencies.size());
    state.counters["jitter_delay_ms"] = lib.GetJitterDelay();
    state.counters["latency_ms"] = Mean(steady);
    if (stallLengthMs > 0) {
      state.counters["latency_after_stall_ms"] = Mean(afterStall);
      state.counters["dark_after_stall_ms"] = firstShownAfterStall < 0
                                                  ? static_cast<double>(seconds) * 1000 - static_cast<double>(stallEnd)
                                                  : static_cast<double>(firstShownAfterStall - stallEnd);
    }
  }
}

// CI's one pass sets KUV_BENCH_SHORT: the sessions then last seconds instead of a minute (a 2 s
// stall, and 5 s after it to settle), enough to show that they run; scripts/bench.sh measures.
bool ShortMode() {
  const char* value = std::getenv("KUV_BENCH_SHORT");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

void BM_ThreeSpeakersOneMinute(benchmark::State& state) { RunSession(state, ShortMode() ? 6 : 60, 0, 0); }
void BM_ThreeSpeakersWithTenSecondStall(benchmark::State& state) {
  if (ShortMode()) {
    RunSession(state, 12, 3000, 2000);
  } else {
    RunSession(state, 40, 15000, 10000);
  }
}

BENCHMARK(BM_ThreeSpeakersOneMinute)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ThreeSpeakersWithTenSecondStall)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
