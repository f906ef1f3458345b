/*
 * Plays one decoded sound as a voice and remembers the output it was started on, so stop and
 * isPlaying ask that output even if currentSoundOutput() answers another one later.
 */
#include "platform/ui/sound/AudioPlayer.h"

namespace platform::ui {

AudioPlayerMakeResult AudioPlayer::withContentsOfFile(const std::filesystem::path& file) {
  auto decoded = decodeSoundFile(file);
  if (!decoded.sound) return {nullptr, std::move(decoded.error)};
  return {std::make_shared<AudioPlayer>(std::move(decoded.sound)), {}};
}

AudioPlayer::~AudioPlayer() { stop(); }

bool AudioPlayer::play() {
  if (isPlaying()) return true;
  output_ = currentSoundOutput();
  voice_ = output_->start({sound_, loops_});
  return true;
}

void AudioPlayer::stop() {
  // Null before the first play and after a stop.
  if (output_) output_->stop(voice_);
  output_ = nullptr;
  voice_ = 0;
}

bool AudioPlayer::isPlaying() const { return output_ && output_->isPlaying(voice_); }

}  // namespace platform::ui
