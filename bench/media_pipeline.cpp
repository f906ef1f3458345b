// One minute of 640x480 25 fps video and 24 kHz AAC audio, from packets to decoded frames
// through the RTP stack, beside plain libavcodec decoding of the same access units.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "media/CAudioRenderDevice.h"
#include "media/CRecvChannel.h"
#include "media/CRtpStackV2.h"
#include "media/CVideoRenderDevice.h"
#include "media/IMediaProcess.h"
#include "media/QVMovieFrame.h"
#include "tests/media/ChannelConfigs.h"
#include "tests/media/HeldClock.h"
#include "tests/media/MediaClips.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

constexpr int kVideoRepeats = 15;  // 100 frames of 40 ms each time: 60 s
constexpr int kAudioRepeats = 30;  // 47 frames of 42.67 ms each time: 60.2 s
constexpr unsigned kAudioSsrc = 11;
constexpr unsigned kVideoSsrc = 12;

struct Clips {
  std::vector<mediatest::AccessUnit> video;
  std::vector<std::vector<uint8_t>> aacRaw;
  std::vector<std::vector<uint8_t>> aacAdts;  // the same frames with their ADTS headers
  std::vector<mediatest::WirePacket> videoPackets, audioPackets;
};

const Clips& clips() {
  static const Clips c = [] {
    Clips c;
    const auto units = mediatest::splitAccessUnits(mediatest::readFile("media/v640.h264"));
    for (int r = 0; r < kVideoRepeats; ++r) c.video.insert(c.video.end(), units.begin(), units.end());
    const auto adts = mediatest::readFile("media/a24.aac");
    const auto raw = mediatest::splitAdts(adts);
    std::vector<std::vector<uint8_t>> withHeaders;
    for (size_t i = 0; i + 7 <= adts.size();) {
      const size_t len = ((adts[i + 3] & 3u) << 11) | (size_t{adts[i + 4]} << 3) | (adts[i + 5] >> 5);
      withHeaders.emplace_back(adts.begin() + static_cast<long>(i), adts.begin() + static_cast<long>(i + len));
      i += len;
    }
    for (int r = 0; r < kAudioRepeats; ++r) {
      c.aacRaw.insert(c.aacRaw.end(), raw.begin(), raw.end());
      c.aacAdts.insert(c.aacAdts.end(), withHeaders.begin(), withHeaders.end());
    }
    mediatest::PacketiseOptions v;
    v.ssrc = kVideoSsrc;
    v.baseTs = 5000;
    c.videoPackets = mediatest::packetiseVideo(c.video, v);
    mediatest::PacketiseOptions a;
    a.ssrc = kAudioSsrc;
    a.baseTs = 5000;
    a.payloadType = 97;
    c.audioPackets = mediatest::packetiseAudio(c.aacRaw, a);
    return c;
  }();
  return c;
}

long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Plain libavcodec: every access unit and audio frame through send/receive.
void BM_BareDecode(benchmark::State& state) {
  const Clips& c = clips();
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int64_t frames = 0;
  for (auto _ : state) {
    AVCodecContext* video = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
    video->thread_count = 1;
    video->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(video, video->codec, nullptr);
    AVCodecContext* audio = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_AAC));
    avcodec_open2(audio, audio->codec, nullptr);
    auto decode = [&](AVCodecContext* ctx, const std::vector<uint8_t>& bytes) {
      pkt->data = const_cast<uint8_t*>(bytes.data());
      pkt->size = static_cast<int>(bytes.size());
      avcodec_send_packet(ctx, pkt);
      while (avcodec_receive_frame(ctx, frame) >= 0) {
        ++frames;
        av_frame_unref(frame);
      }
    };
    for (const auto& au : c.video) decode(video, au.bytes);
    for (const auto& f : c.aacAdts) decode(audio, f);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
  }
  av_frame_free(&frame);
  av_packet_free(&pkt);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

struct CountingHook : IMediaProcess {
  void OnReadMediaData(long long, unsigned char device, const QVMovieFrame*, unsigned, int, unsigned*) override {
    ++frames[device & 1];
  }
  int64_t frames[2] = {0, 0};
};

void BM_StackPipeline(benchmark::State& state) {
  const Clips& c = clips();
  CountingHook hook;
  double videoBytes = 0, audioBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mediatest::HeldClock clock;
    CRtpStackV2* stack = nullptr;
    CreateRtpStackV2(nullptr, &stack);
    stack->Open();
    stack->AddEndpoint(1);
    CChannelConfig a = mediatest::audioConfig(600, 1200);
    a.mediaHook = &hook;
    CChannelConfig v = mediatest::videoConfig(640, 480, 600, 1200);
    v.mediaHook = &hook;
    stack->CreateRecvChannel(1, 0, kAudioSsrc, &a);
    stack->CreateRecvChannel(1, 1, kVideoSsrc, &v);
    auto* videoDevice = dynamic_cast<CVideoRenderDevice*>(stack->Stack().PlayDevice(1));
    auto* audioDevice = dynamic_cast<CAudioRenderDevice*>(stack->Stack().PlayDevice(0));
    for (int d = 0; d < 2; ++d) {
      CRecvChannel* ch =
          stack->Stack().PlayDevice(static_cast<unsigned char>(d))->GetRecvChannel(d ? kVideoSsrc : kAudioSsrc);
      const double bytes = ch->QueueLength() * double(CRtpDataFrame::kMaxDatagram + 16) + 2.0 * ch->FrameSize();
      (d ? videoBytes : audioBytes) = bytes;
    }
    const int64_t start = clock.now.load();
    state.ResumeTiming();

    size_t nv = 0, na = 0;
    for (int64_t t = 0; t < 62000; ++t) {
      clock.now = start + t;
      const uint32_t due = 5000u + static_cast<uint32_t>(t);
      for (; nv < c.videoPackets.size() && c.videoPackets[nv].ts <= due; ++nv) {
        const auto& b = c.videoPackets[nv].bytes;
        stack->InsertRtpFrame(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
      }
      for (; na < c.audioPackets.size() && c.audioPackets[na].ts <= due; ++na) {
        const auto& b = c.audioPackets[na].bytes;
        stack->InsertRtpFrame(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
      }
      if (t % 15 == 0) videoDevice->PullOnce();
      if (t % 5 == 0) audioDevice->MixOnce();
    }

    state.PauseTiming();
    clock.release();
    ReleaseRtpStackV2(&stack);
    state.ResumeTiming();
  }
  state.counters["video_frames"] =
      benchmark::Counter(static_cast<double>(hook.frames[1]), benchmark::Counter::kAvgIterations);
  state.counters["audio_frames"] =
      benchmark::Counter(static_cast<double>(hook.frames[0]), benchmark::Counter::kAvgIterations);
  state.counters["video_channel_bytes"] = videoBytes;
  state.counters["audio_channel_bytes"] = audioBytes;
  state.counters["peak_rss_kb"] = static_cast<double>(peakRssKb());
}
BENCHMARK(BM_StackPipeline)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
