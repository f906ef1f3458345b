#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Mutex.h"
#include "platform/ui/sound/SoundOutput.h"

namespace platform::ui {

// The voices that play on a device and their mix (s16 stereo at 44.1 kHz, sums clamped at
// full scale).
//
// Threads: start(), stop() and isPlaying() run on the main thread, mixInto() on the device's
// audio thread. The voice list is guarded by mutex_. The audio thread only reads the immutable
// sounds and advances positions; it never frees a sound: ended voices are swept, and their
// sounds released, by the main thread after the lock.
class SoundMixer {
 public:
  VoiceId start(const SoundPlay& play) EXCLUDES(mutex_);
  void stop(VoiceId voice) EXCLUDES(mutex_);
  bool isPlaying(VoiceId voice) const EXCLUDES(mutex_);
  // Writes the next `frames` interleaved stereo frames of the mix.
  void mixInto(int16_t* out, std::size_t frames) EXCLUDES(mutex_);

 private:
  struct Voice {
    VoiceId id;
    std::shared_ptr<const DecodedSound> sound;
    std::size_t frame = 0;  // the next frame to play
    int loopsLeft = 0;      // -1: for ever
    bool ended = false;
  };
  void sweep() EXCLUDES(mutex_);

  VoiceId next_ = 1;  // main thread only
  mutable Mutex mutex_;
  std::vector<Voice> voices_ GUARDED_BY(mutex_);
};

}  // namespace platform::ui
