/*
 * Builds speakers from two clip files, collects what is decoded from them and compares it with
 * reference decodes. The sink files each picture or sound frame under user and time stamp behind
 * one mutex and wakes waiters on each arrival. The check recomputes the stamp a frame must carry
 * from the speaker's base, so packetising and checking must keep to the same BaseTsOf.
 */
#include "media/SpeakerClip.h"

#include <gtest/gtest.h>

#include "MediaClips.h"
#include "media/CQVDataBuf.h"
#include "media/QVMovieFrame.h"

namespace mediatest {

namespace {

const std::vector<uint8_t>& VideoClip() {
  static const auto clip = readFile("media/v320.h264");
  return clip;
}

const std::vector<uint8_t>& AudioClip() {
  static const auto clip = readFile("media/a24.aac");
  return clip;
}

}  // namespace

peers::MediaSpeaker MakeClipSpeaker(int i) {
  peers::MediaSpeaker s;
  s.userId = SpeakerId(i);
  s.audioSsrc = AudioSsrcOf(i);
  s.videoSsrc = VideoSsrcOf(i);
  peers::ClipPacketOptions o;
  o.baseTs = BaseTsOf(i);
  o.ssrc = s.videoSsrc;
  // Speaker 0 starts at 65000, so a 537th packet would wrap to 0. The audio below reuses this
  // start number and the base stamp.
  o.firstSeq = static_cast<uint16_t>(65000 + 100 * i);
  o.payloadType = 96;
  s.video = peers::MediaClip::PacketiseVideo(VideoClip(), o);
  o.ssrc = s.audioSsrc;
  o.payloadType = 97;
  s.audio = peers::MediaClip::PacketiseAudio(AudioClip(), o);
  return s;
}

void FrameSink::DrawMediaData(int64_t user, uint8_t media, const QVMovieFrame* frame, int) {
  std::lock_guard lock(mutex_);
  const auto stamp = static_cast<uint32_t>(frame->timeStamp);
  if (media == 1) {
    const auto* yuv = static_cast<const QVVideoFrameYUV*>(frame);
    std::vector<uint8_t> packed;
    // The planes are joined without gaps in the order luma, blue chroma, red chroma; the MD5
    // covers the whole picture and depends on that order.
    for (const CQVDataBuf* plane : {yuv->luma, yuv->chromaB, yuv->chromaR}) {
      packed.insert(packed.end(), plane->GetBuffer(), plane->GetBuffer() + plane->GetLength());
    }
    video_[user][stamp] = md5Hex(packed);
  } else {
    const auto* pcm = static_cast<const QVAudioFrame*>(frame);
    const auto* f = reinterpret_cast<const float*>(pcm->data->GetBuffer());
    audio_[user][stamp].assign(f, f + pcm->data->GetLength() / 4);
  }
  changed_.notify_all();
}

std::map<uint32_t, std::string> FrameSink::Video(int64_t user) {
  std::lock_guard lock(mutex_);
  return video_[user];
}

std::map<uint32_t, std::vector<float>> FrameSink::Audio(int64_t user) {
  std::lock_guard lock(mutex_);
  return audio_[user];
}

bool FrameSink::WaitFor(int64_t user, size_t videoFrames, size_t audioFrames, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The maps are keyed by stamp, so a frame delivered twice with the same stamp counts once.
  return changed_.wait_for(lock, timeout,
                           [&] { return video_[user].size() >= videoFrames && audio_[user].size() >= audioFrames; });
}

void ExpectClipDecoded(FrameSink& sink, int speaker, std::chrono::milliseconds timeout) {
  SCOPED_TRACE("speaker " + std::to_string(speaker));
  static const auto ref = readFrameMd5("media/v320.framemd5");
  static const auto refAudio = engineFloatDecode(splitAdts(AudioClip()));
  const int64_t user = SpeakerId(speaker);
  ASSERT_TRUE(sink.WaitFor(user, ref.size(), refAudio.size(), timeout))
      << sink.Video(user).size() << " pictures, " << sink.Audio(user).size() << " sound frames of " << ref.size()
      << " and " << refAudio.size();
  const auto video = sink.Video(user);
  for (size_t k = 0; k < ref.size(); ++k) {
    // Unsigned addition wraps as the stamps do: speaker 1 starts 2048 below the wrap, so frame 52,
    // at 2080 ms, is looked up at stamp 32.
    auto it = video.find(BaseTsOf(speaker) + static_cast<uint32_t>(k) * 40u);
    ASSERT_NE(it, video.end()) << "frame " << k;
    EXPECT_EQ(it->second, ref[k]) << "frame " << k;
  }
  const auto audio = sink.Audio(user);
  for (size_t k = 0; k < refAudio.size(); ++k) {
    // Multiplying before dividing keeps the rounding from adding up: frames 1, 2 and 3 fall at 42,
    // 85 and 128 ms.
    auto it = audio.find(BaseTsOf(speaker) + static_cast<uint32_t>(k * 1024 * 1000 / 24000));
    ASSERT_NE(it, audio.end()) << "audio frame " << k;
    EXPECT_EQ(it->second, refAudio[k]) << "audio frame " << k;
  }
}

}  // namespace mediatest
