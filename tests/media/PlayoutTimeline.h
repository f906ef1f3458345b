#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "HeldClock.h"
#include "MediaClips.h"

class CRtpStackV2;

namespace mediatest {

// One speaker's audio and video through the whole RTP stack on a held clock, stepped in
// milliseconds: a packet stamped t ms after the stream's first stamp is sent at t, the
// video device pulls when its next frame is due (NextPullDelayMs) and the audio device mixes
// when its next tick is due (MixOnce's answer), exactly as their threads would. Pictures
// handed to the media hook are recorded with the time they left.
class PlayoutTimeline {
 public:
  // What happens to the packets sent during a stall.
  enum class Stall { kNone, kLost, kDeliveredAtEnd };
  struct Options {
    int jitterDelayMs = 2200;
    int maxJitterDelayMs = 3500;
    int clipRepeats = 10;  // v640: 4 s, a key frame every second
    Stall stall = Stall::kNone;
    int64_t stallStartMs = 0;
    int64_t stallLengthMs = 0;
    int64_t backlogSpreadMs = 0;  // kDeliveredAtEnd: the held packets arrive over this time
  };
  struct Picture {
    int64_t plannedMs;  // the frame's stamp less the first stamp: when it was sent
    int64_t shownMs;    // when the engine handed it on, on the same clock
  };

  explicit PlayoutTimeline(const Options& options);
  ~PlayoutTimeline();
  PlayoutTimeline(const PlayoutTimeline&) = delete;
  PlayoutTimeline& operator=(const PlayoutTimeline&) = delete;

  bool opened() const { return opened_; }
  // Runs the stream's clock on to `untilMs`.
  void runTo(int64_t untilMs);
  const std::vector<Picture>& pictures() const;
  int64_t audioFrames() const;

  static constexpr int kKeyFrameIntervalMs = 1000;

 private:
  struct Hooks;
  struct Arrival {
    int64_t atMs;
    const WirePacket* packet;
  };

  Options options_;
  HeldClock clock_;
  int64_t start_;
  CRtpStackV2* stack_ = nullptr;
  std::unique_ptr<Hooks> hooks_;
  std::vector<WirePacket> packets_;
  std::vector<Arrival> arrivals_;  // by arrival time
  size_t next_ = 0;
  int64_t nowMs_ = -1;
  int64_t nextVideoPullMs_ = 0;
  int64_t nextAudioMixAt_ = 0;  // engine clock
  bool opened_ = false;
};

}  // namespace mediatest
