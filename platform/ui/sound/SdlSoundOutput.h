#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/sound/SoundMixer.h"
#include "platform/ui/sound/SoundOutput.h"

namespace platform::ui {

// Plays the kit's sounds on SDL2's default audio device: a SoundMixer pulled by SDL's audio
// thread (s16 stereo at 44.1 kHz; SDL converts to the hardware's format).
//
// Threads: open(), the SoundOutput methods and the destructor run on the main thread; SDL's
// audio thread runs only the mixer's mixInto (see SoundMixer for the lock). The destructor
// closes the device, which waits for a mixing pass in progress.
class SdlSoundOutput : public SoundOutput {
 public:
  // Null when SDL has no audio device to open (SDL's dummy and disk drivers count as devices).
  static std::shared_ptr<SdlSoundOutput> open();
  // Only open() makes one (the token is private).
  struct Token {
   private:
    friend class SdlSoundOutput;
    Token() = default;
  };
  explicit SdlSoundOutput(Token) {}
  ~SdlSoundOutput() override;
  SdlSoundOutput(const SdlSoundOutput&) = delete;
  SdlSoundOutput& operator=(const SdlSoundOutput&) = delete;

  VoiceId start(const SoundPlay& play) override { return mixer_.start(play); }
  void stop(VoiceId voice) override { mixer_.stop(voice); }
  bool isPlaying(VoiceId voice) const override { return mixer_.isPlaying(voice); }

 private:
  static void callback(void* self, uint8_t* stream, int length);

  SoundMixer mixer_;
  uint32_t device_ = 0;
  bool subsystem_ = false;
};

}  // namespace platform::ui
