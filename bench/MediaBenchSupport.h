#pragma once
// Helpers of the media benchmarks that play the committed clips from the loopback media server.

#include <sys/resource.h>

#include <cstdint>
#include <vector>

#include "peers/media/LoopbackMediaServer.h"

namespace mediabench {

// A speaker streaming the video and audio clips (time stamps from baseTs, audio type 97).
inline peers::MediaSpeaker ClipSpeaker(int64_t userId, uint32_t audioSsrc, uint32_t videoSsrc,
                                       const std::vector<uint8_t>& video, const std::vector<uint8_t>& audio,
                                       uint32_t baseTs) {
  peers::MediaSpeaker s;
  s.userId = userId;
  s.audioSsrc = audioSsrc;
  s.videoSsrc = videoSsrc;
  peers::ClipPacketOptions o;
  o.baseTs = baseTs;
  o.ssrc = videoSsrc;
  s.video = peers::MediaClip::PacketiseVideo(video, o);
  o.ssrc = audioSsrc;
  o.payloadType = 97;
  s.audio = peers::MediaClip::PacketiseAudio(audio, o);
  return s;
}

// CPU seconds of the whole process so far.
inline double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace mediabench
