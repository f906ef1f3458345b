#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/sound/SoundOutput.h"

namespace platform::ui {

class AudioPlayer;

struct AudioPlayerMakeResult {
  std::shared_ptr<AudioPlayer> player;  // null when the file could not be decoded
  std::string error;
};

// Plays one file (decoded when the player is made) on the current SoundOutput: play starts it
// from the beginning unless it is playing, stop ends it; a player that goes away stops.
// numberOfLoops: how many more times after the first (-1: until stopped). Main thread only.
class AudioPlayer {
 public:
  [[nodiscard]] static AudioPlayerMakeResult withContentsOfFile(const std::filesystem::path& file);
  explicit AudioPlayer(std::shared_ptr<const DecodedSound> sound) : sound_(std::move(sound)) {}
  ~AudioPlayer();
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;

  // The sound is decoded already: nothing more to get ready. Answers true.
  bool prepareToPlay() { return true; }
  [[nodiscard]] int numberOfLoops() const { return loops_; }
  // Takes effect at the next play.
  void setNumberOfLoops(int loops) { loops_ = loops < 0 ? -1 : loops; }
  [[nodiscard]] double duration() const { return sound_->seconds(); }

  bool play();
  void stop();
  [[nodiscard]] bool isPlaying() const;

 private:
  std::shared_ptr<const DecodedSound> sound_;
  int loops_ = 0;
  std::shared_ptr<SoundOutput> output_;  // where the current voice plays
  VoiceId voice_ = 0;
};

}  // namespace platform::ui
