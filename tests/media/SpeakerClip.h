#pragma once
// One to three speakers playing the committed clips (v320.h264, a24.aac) as the media
// servers packetise them, a sink that keeps what the library decodes per speaker, and the
// check that a speaker's first pass of the clip came out like ffmpeg's decode.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "media/IUserMediaFilter.h"
#include "peers/media/LoopbackMediaServer.h"

namespace mediatest {

inline int64_t SpeakerId(int i) { return 1001 + i; }
inline uint32_t AudioSsrcOf(int i) { return 0x1000u + static_cast<uint32_t>(i); }
inline uint32_t VideoSsrcOf(int i) { return 0x2000u + static_cast<uint32_t>(i); }
// One speaker's clock sits just below the 32-bit wrap.
inline uint32_t BaseTsOf(int i) { return i == 1 ? 0xFFFFF800u : 50000u * static_cast<uint32_t>(i + 1); }

// Speaker i's clips, packetised as the media servers do.
peers::MediaSpeaker MakeClipSpeaker(int i);

// Keeps what the library hands out, per speaker: each picture's MD5 and each sound frame's
// samples, by time stamp. Called on the render threads.
class FrameSink : public IUserMediaFilter {
 public:
  void DrawMediaData(int64_t user, uint8_t media, const QVMovieFrame* frame, int) override;
  std::map<uint32_t, std::string> Video(int64_t user);
  std::map<uint32_t, std::vector<float>> Audio(int64_t user);
  // Waits (bounded) until `user` has `videoFrames` pictures and `audioFrames` sound frames.
  bool WaitFor(int64_t user, size_t videoFrames, size_t audioFrames, std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int64_t, std::map<uint32_t, std::string>> video_;
  std::map<int64_t, std::map<uint32_t, std::vector<float>>> audio_;
};

// Every picture and sound frame of speaker i's first pass of the clips reached the sink
// (waiting at most `timeout`) and matches ffmpeg's picture MD5s and the engine's own decode
// of the sound.
void ExpectClipDecoded(FrameSink& sink, int speaker, std::chrono::milliseconds timeout);

}  // namespace mediatest
