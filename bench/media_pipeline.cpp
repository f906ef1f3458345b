// One minute of 640x480 25 fps video and 24 kHz AAC audio, from packets to decoded frames
// through the RTP stack, beside plain libavcodec decoding of the same access units.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>

#include "media/CAudioRenderDevice.h"
#include "media/CMediaSettings.h"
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
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kVideoRepeats = 15;  // 100 frames of 40 ms each time: 60 s
constexpr int kAudioRepeats = 30;  // 47 frames of 42.67 ms each time: 60.2 s
// The packetiser stamps these on the packets and RunStack opens its receive channels under the
// same values. The two uses must agree, or the packets would match no channel.
constexpr unsigned kAudioSsrc = 11;
constexpr unsigned kVideoSsrc = 12;

// Both benchmark paths read the same input from here: the packetised streams go to the RTP stack,
// the access units and ADTS frames to the bare decoder. The ADTS form is kept because BareDecoder
// gives its AAC context no extradata, so rate and channels have to come from each frame's header.
struct Clips {
  std::vector<mediatest::AccessUnit> video;
  std::vector<std::vector<uint8_t>> aacRaw;
  std::vector<std::vector<uint8_t>> aacAdts;  // the same frames with their ADTS headers
  std::vector<mediatest::WirePacket> videoPackets, audioPackets;
};

// Built once, on the first call. The benchmarks call it before their timed loops, so file reading
// and packetising stay out of the results.
const Clips& clips() {
  static const Clips c = [] {
    Clips c;
    const auto units = mediatest::splitAccessUnits(mediatest::readFile("media/v640.h264"));
    for (int r = 0; r < kVideoRepeats; ++r) c.video.insert(c.video.end(), units.begin(), units.end());
    const auto adts = mediatest::readFile("media/a24.aac");
    const auto raw = mediatest::splitAdts(adts);
    std::vector<std::vector<uint8_t>> withHeaders;
    // A header takes 7 bytes, so a shorter tail ends the loop.
    for (size_t i = 0; i + 7 <= adts.size();) {
      // The ADTS frame length is 13 bits wide: the low 2 bits of byte 3, all of byte 4 and the top
      // 3 of byte 5. With 0x80, 0x2E, 0x7F there, it is 0 + 368 + 3 = 371. It counts the header
      // too, so adding it to i lands on the next header.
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
    // Both streams start at 5000, the value RunStack adds to its step counter, so their first
    // packets are due at step 0.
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

// User plus system time of all the process's threads, so work done on other threads counts as
// well.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A high-water mark in kilobytes for the whole life of the process: it never falls, and it
// includes the clips and whatever benchmarks ran earlier.
long peakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Plain libavcodec and libswresample: every access unit and audio frame through send/receive
// in stream order (by their times), the sound converted to what the engine's audio output
// takes (floats, the decoded-audio rate and channels of CMediaSettings).
class BareDecoder {
 public:
  BareDecoder() : pkt_(av_packet_alloc()), frame_(av_frame_alloc()) {
    const CMediaSettings& settings = CMediaSettings::Get();
    outRate_ = settings.decodedAudioRate;
    outChannels_ = settings.decodedAudioChannels;
    // The size matches the outRate_ samples per channel that Resample offers as room: at 48000 Hz
    // and 2 channels, 96000 floats.
    out_.resize(static_cast<size_t>(outRate_) * static_cast<size_t>(outChannels_));  // a second of floats
  }
  ~BareDecoder() {
    av_frame_free(&frame_);
    av_packet_free(&pkt_);
  }
  // The class owns its packet and frame through raw pointers, and a copy would free them twice.
  BareDecoder(const BareDecoder&) = delete;
  BareDecoder& operator=(const BareDecoder&) = delete;

  // Each run opens new decoders, so no state carries over from the previous one. The result counts
  // video and audio frames together.
  int64_t Run(const Clips& c) {
    AVCodecContext* video = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264));
    // One thread and low delay keep the decoder from holding frames back for frame threading or
    // reordering.
    video->thread_count = 1;
    video->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(video, video->codec, nullptr);
    AVCodecContext* audio = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_AAC));
    avcodec_open2(audio, audio->codec, nullptr);
    SwrContext* swr = nullptr;
    int64_t frames = 0;
    auto decode = [&](AVCodecContext* ctx, const std::vector<uint8_t>& bytes) {
      // The packet only borrows the clip's bytes. The cast is needed because AVPacket has a
      // non-const pointer.
      pkt_->data = const_cast<uint8_t*>(bytes.data());
      pkt_->size = static_cast<int>(bytes.size());
      avcodec_send_packet(ctx, pkt_);
      // Takes everything the decoder has ready before the next send; needing more input is also a
      // negative result and ends the loop.
      while (avcodec_receive_frame(ctx, frame_) >= 0) {
        ++frames;
        if (ctx == audio) Resample(swr);
        av_frame_unref(frame_);
      }
    };
    // Video frames every 40 ms, AAC frames every 1024 samples at 24 kHz: merged by time.
    size_t v = 0, a = 0;
    while (v < c.video.size() || a < c.aacAdts.size()) {
      // Compares v * 40 ms with a * 1024 / 24 ms, multiplied by 24 to stay in integers. At v = 1,
      // a = 1 it is 960 <= 1024, so video goes first; at v = 2, a = 1 it is 1920 against 1024, so
      // audio does. A tie goes to video, and once one stream is used up the other runs to its end.
      const bool videoFirst = a >= c.aacAdts.size() || (v < c.video.size() && v * 40 * 24 <= a * 1024);
      if (videoFirst) {
        decode(video, c.video[v++].bytes);
      } else {
        decode(audio, c.aacAdts[a++]);
      }
    }
    swr_free(&swr);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    return frames;
  }

 private:
  void Resample(SwrContext*& swr) {
    // Made from the first decoded frame, which is where the sample format, rate and layout become
    // known. Later frames of the run reuse it.
    if (!swr) {
      AVChannelLayout outLayout;
      av_channel_layout_default(&outLayout, outChannels_);
      swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLT, outRate_, &frame_->ch_layout,
                          static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&outLayout);
      if (!swr || swr_init(swr) < 0) return;
    }
    // AV_SAMPLE_FMT_FLT is interleaved, so one plane holds all the channels.
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out_.data())};
    // The output room is given in samples per channel, not in floats.
    const int got =
        swr_convert(swr, planes, outRate_, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
    benchmark::DoNotOptimize(got);
  }

  AVPacket* pkt_;
  AVFrame* frame_;
  int outRate_ = 48000;
  int outChannels_ = 2;
  std::vector<float> out_;
};

void BM_BareDecode(benchmark::State& state) {
  const Clips& c = clips();
  BareDecoder bare;
  int64_t frames = 0;
  for (auto _ : state) frames += bare.Run(c);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BareDecode)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Counts the frames the stack hands to its media hook. Index 0 is audio and 1 is video, the device
// numbers RunStack creates its channels with; the mask keeps the index inside the array.
struct CountingHook : IMediaProcess {
  void OnReadMediaData(long long, unsigned char device, const QVMovieFrame*, unsigned, int, unsigned*) override {
    ++frames[device & 1];
  }
  int64_t frames[2] = {0, 0};
};

struct StackRun {
  int64_t frames[2] = {0, 0};
  double videoBytes = 0, audioBytes = 0;
};

// One minute of both streams through the RTP stack, the play devices pulled on the held clock.
// Only the part from the first packet to the last pull counts in `cpuSeconds`.
StackRun RunStack(const Clips& c, double& cpuSeconds) {
  // Declared before the stack and still alive when it is released, because both channel
  // configurations hold its address.
  CountingHook hook;
  StackRun run;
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
  // The concrete device types are needed for PullOnce and MixOnce, which the loop below calls
  // itself at virtual times.
  auto* videoDevice = dynamic_cast<CVideoRenderDevice*>(stack->Stack().PlayDevice(1));
  auto* audioDevice = dynamic_cast<CAudioRenderDevice*>(stack->Stack().PlayDevice(0));
  for (int d = 0; d < 2; ++d) {
    CRecvChannel* ch =
        stack->Stack().PlayDevice(static_cast<unsigned char>(d))->GetRecvChannel(d ? kVideoSsrc : kAudioSsrc);
    // An estimate from the channel's queue length and frame size, taken before any packet arrives,
    // not a measurement of the heap.
    const double bytes = ch->QueueLength() * double(CRtpDataFrame::kMaxDatagram + 16) + 2.0 * ch->FrameSize();
    (d ? run.videoBytes : run.audioBytes) = bytes;
  }
  const int64_t start = clock.now.load();
  const double cpuStart = ProcessCpuSeconds();
  size_t nv = 0, na = 0;
  int64_t nextAudioMixAt = 0;
  // One step is one virtual millisecond. The streams last about 60.2 s, so the 62 s leave nearly 2
  // s for frames still buffered to come out.
  for (int64_t t = 0; t < 62000; ++t) {
    clock.now = start + t;
    const uint32_t due = 5000u + static_cast<uint32_t>(t);
    // Inserts every packet whose time has come: one stamped 5040 goes in at step 40. The index
    // only moves forward, so the packets must be in timestamp order.
    for (; nv < c.videoPackets.size() && c.videoPackets[nv].ts <= due; ++nv) {
      const auto& b = c.videoPackets[nv].bytes;
      stack->InsertRtpFrame(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
    }
    for (; na < c.audioPackets.size() && c.audioPackets[na].ts <= due; ++na) {
      const auto& b = c.audioPackets[na].bytes;
      stack->InsertRtpFrame(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
    }
    if (t % 15 == 0) videoDevice->PullOnce();
    // MixOnce returns the clock time of its next mix, so the audio device sets its own pace, while
    // video is pulled every 15 ms.
    if (clock.now >= nextAudioMixAt) nextAudioMixAt = audioDevice->MixOnce();
  }
  // Read before the teardown, which therefore stays out of the figure.
  cpuSeconds = ProcessCpuSeconds() - cpuStart;
  clock.release();
  ReleaseRtpStackV2(&stack);
  run.frames[0] = hook.frames[0];
  run.frames[1] = hook.frames[1];
  return run;
}

void BM_StackPipeline(benchmark::State& state) {
  const Clips& c = clips();
  StackRun last;
  int64_t frames[2] = {0, 0};
  for (auto _ : state) {
    double cpu = 0;
    last = RunStack(c, cpu);
    state.SetIterationTime(cpu);  // the process's CPU time from the first packet to the last pull
    frames[0] += last.frames[0];
    frames[1] += last.frames[1];
  }
  state.counters["video_frames"] =
      benchmark::Counter(static_cast<double>(frames[1]), benchmark::Counter::kAvgIterations);
  state.counters["audio_frames"] =
      benchmark::Counter(static_cast<double>(frames[0]), benchmark::Counter::kAvgIterations);
  // The channel sizes come from the last run alone, while the frame counts above are averaged over
  // the iterations.
  state.counters["video_channel_bytes"] = last.videoBytes;
  state.counters["audio_channel_bytes"] = last.audioBytes;
  state.counters["peak_rss_kb"] = static_cast<double>(peakRssKb());
}
BENCHMARK(BM_StackPipeline)->Unit(benchmark::kMillisecond)->UseManualTime();

// The stack and the bare decode in alternating runs of the same process, so that both see the
// same machine: `stack_over_bare` is the median over the pairs of the stack's process CPU time
// over the bare run's.
void BM_StackOverBare(benchmark::State& state) {
  const Clips& c = clips();
  BareDecoder bare;
  std::vector<double> ratios;
  for (auto _ : state) {
    // The bare figure includes opening and freeing the decoders; RunStack's leaves out creating
    // and releasing the stack.
    const double before = ProcessCpuSeconds();
    bare.Run(c);
    const double bareCpu = ProcessCpuSeconds() - before;
    double stackCpu = 0;
    RunStack(c, stackCpu);
    ratios.push_back(stackCpu / bareCpu);
  }
  std::sort(ratios.begin(), ratios.end());
  // With 12 pairs this is index 6, the seventh smallest ratio, so a few disturbed pairs hardly
  // move it.
  state.counters["stack_over_bare"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.counters["pairs"] = static_cast<double>(ratios.size());
}
// The fixed count sets the number of pairs; otherwise the library would choose it from the run
// time.
BENCHMARK(BM_StackOverBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(12);

}  // namespace
