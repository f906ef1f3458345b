/*
 * The constructor turns two recorded clips into one list of RTP packets, each with the millisecond
 * at which it reaches the receiver after the link's stall has been applied. runTo then walks that
 * list on the held clock, feeding due packets into the stack and pulling the video and audio
 * devices on their own schedules. What the stack plays comes back through one media hook, which
 * counts audio frames and records pictures. Arrivals have to stay in time order, because runTo
 * consumes them with a single cursor that never goes back.
 */
#include "PlayoutTimeline.h"

#include <algorithm>

#include "ChannelConfigs.h"
#include "media/CAudioRenderDevice.h"
#include "media/CRtpStackV2.h"
#include "media/CVideoRenderDevice.h"
#include "media/IMediaProcess.h"
#include "media/QVMovieFrame.h"

namespace mediatest {

namespace {

constexpr uint32_t kBaseTs = 100000;
constexpr unsigned kAudioSsrc = 21;
constexpr unsigned kVideoSsrc = 22;
constexpr long long kSpeaker = 1;

}  // namespace

struct PlayoutTimeline::Hooks : IMediaProcess {
  explicit Hooks(HeldClock& c, int64_t s) : clock(c), start(s) {}
  void OnReadMediaData(long long, unsigned char device, const QVMovieFrame* frame, unsigned, int, unsigned*) override {
    if (device == 0) {
      ++audioFrames;
      return;
    }
    // Subtracting in 32 bits before widening gives the offset from the first stamp: 100040 becomes
    // a planned time of 40 ms.
    pictures.push_back({static_cast<int64_t>(static_cast<uint32_t>(frame->timeStamp) - kBaseTs), clock.Now() - start});
  }
  HeldClock& clock;
  int64_t start;
  std::vector<Picture> pictures;
  int64_t audioFrames = 0;
};

PlayoutTimeline::PlayoutTimeline(const Options& options)
    : options_(options), start_(clock_.Now()), hooks_(std::make_unique<Hooks>(clock_, start_)) {
  // Static, so the clips are read and split once per process and shared by later timelines.
  static const auto units = splitAccessUnits(readFile("media/v640.h264"));
  static const auto frames = splitAdts(readFile("media/a24.aac"));
  std::vector<AccessUnit> video;
  std::vector<std::vector<uint8_t>> audio;
  for (int r = 0; r < options.clipRepeats; ++r) {
    video.insert(video.end(), units.begin(), units.end());
    audio.insert(audio.end(), frames.begin(), frames.end());
    audio.insert(audio.end(), frames.begin(), frames.end());  // the audio clip lasts 2 s
  }
  PacketiseOptions v;
  v.ssrc = kVideoSsrc;
  v.baseTs = kBaseTs;
  packets_ = packetiseVideo(video, v);
  PacketiseOptions a;
  a.ssrc = kAudioSsrc;
  a.baseTs = kBaseTs;
  a.payloadType = 97;
  const auto audioPackets = packetiseAudio(audio, a);
  // packets_ must not grow after this: arrivals_ keeps pointers to its elements, which a
  // reallocation would leave dangling.
  packets_.insert(packets_.end(), audioPackets.begin(), audioPackets.end());

  // The link is first in, first out: packets leave in the order they were sent, each when it
  // was sent or, held by the stall, when the stall ends and the packets before it are through.
  for (const auto& p : packets_) arrivals_.push_back({static_cast<int64_t>(p.ts - kBaseTs), &p});
  // Stable, so packets with the same stamp keep their packetised order, video ahead of audio.
  std::stable_sort(arrivals_.begin(), arrivals_.end(),
                   [](const Arrival& x, const Arrival& y) { return x.atMs < y.atMs; });
  const int64_t stallEnd = options.stallStartMs + options.stallLengthMs;
  std::vector<Arrival> delivered;
  int64_t linkFree = 0;
  for (Arrival a : arrivals_) {
    const int64_t sent = a.atMs;
    // The window is half open, so a packet sent exactly at stallEnd is not held. A zero length
    // makes it empty, and the division below is never reached. For a stall from 8000 to 18000 with
    // a spread of 400, a packet sent at 13000 arrives at 18000 + 5000 * 400 / 10000 = 18200.
    if (options.stall != Stall::kNone && sent >= options.stallStartMs && sent < stallEnd) {
      if (options.stall == Stall::kLost) continue;
      // The held packets come out faster than they were sent: the stall's worth within
      // backlogSpreadMs.
      a.atMs = stallEnd + (sent - options.stallStartMs) * options.backlogSpreadMs / options.stallLengthMs;
    }
    // A packet sent just after the stall queues behind the backlog, which keeps the list sorted by
    // arrival.
    a.atMs = std::max(a.atMs, linkFree);
    linkFree = a.atMs;
    delivered.push_back(a);
  }
  arrivals_ = std::move(delivered);

  CreateRtpStackV2(nullptr, &stack_);
  if (stack_->Open() != 1) return;
  stack_->AddEndpoint(kSpeaker);
  CChannelConfig ac = audioConfig(options.jitterDelayMs, options.maxJitterDelayMs);
  ac.mediaHook = hooks_.get();
  CChannelConfig vc = videoConfig(640, 480, options.jitterDelayMs, options.maxJitterDelayMs);
  vc.mediaHook = hooks_.get();
  opened_ = stack_->CreateRecvChannel(kSpeaker, 0, kAudioSsrc, &ac) == 1 &&
            stack_->CreateRecvChannel(kSpeaker, 1, kVideoSsrc, &vc) == 1;
}

PlayoutTimeline::~PlayoutTimeline() {
  // The stack is released in the body, while hooks_ still exists; the channels were given it as a
  // raw pointer.
  clock_.release();
  ReleaseRtpStackV2(&stack_);
}

// Calls continue from the last millisecond reached, starting at 0; an earlier target does nothing.
void PlayoutTimeline::runTo(int64_t untilMs) {
  if (!opened_) return;
  auto* video = dynamic_cast<CVideoRenderDevice*>(stack_->Stack().PlayDevice(1));
  auto* audio = dynamic_cast<CAudioRenderDevice*>(stack_->Stack().PlayDevice(0));
  for (int64_t t = nowMs_ + 1; t <= untilMs; ++t) {
    clock_.now = start_ + t;
    // Packets go in before the pulls, so a frame arriving in this millisecond can already be used
    // by them.
    for (; next_ < arrivals_.size() && arrivals_[next_].atMs <= t; ++next_) {
      const auto& b = arrivals_[next_].packet->bytes;
      stack_->InsertRtpFrame(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
    }
    if (t >= nextVideoPullMs_) {  // the device's own schedule: the next frame's due time
      video->PullOnce();
      nextVideoPullMs_ = t + video->NextPullDelayMs();
    }
    // This due time is on the engine clock, unlike the video one, which counts from the stream's
    // start.
    if (clock_.now >= nextAudioMixAt_) nextAudioMixAt_ = audio->MixOnce();
  }
  nowMs_ = std::max(nowMs_, untilMs);
}

const std::vector<PlayoutTimeline::Picture>& PlayoutTimeline::pictures() const { return hooks_->pictures; }

int64_t PlayoutTimeline::audioFrames() const { return hooks_->audioFrames; }

}  // namespace mediatest
