/*
 * Adds the voices in play together into one 16-bit stereo buffer and keeps the list they come
 * from. A voice that runs out is only marked ended by the mixing pass; the next start, or a stop
 * that finds its voice, takes it off the list and releases its sound on the calling thread.
 */
#include "platform/ui/sound/SoundMixer.h"

#include <algorithm>
#include <iterator>

namespace platform::ui {

// A voice may wrap several times within one buffer: a 100-frame sound looping for ever fills 250
// frames as 100, 100 and 50. The inner loop relies on start() refusing empty sounds, since a
// looping voice of zero frames would never advance.
void SoundMixer::mixInto(int16_t* out, std::size_t frames) {
  std::fill(out, out + frames * DecodedSound::kChannels, int16_t{0});
  MutexLock lock(mutex_);
  for (auto& v : voices_) {
    const std::size_t total = v.sound->frames();
    std::size_t done = 0;
    while (!v.ended && done < frames) {
      const std::size_t n = std::min(frames - done, total - v.frame);
      const int16_t* src = v.sound->samples.data() + v.frame * DecodedSound::kChannels;
      int16_t* dst = out + done * DecodedSound::kChannels;
      for (std::size_t i = 0; i < n * DecodedSound::kChannels; ++i) {
        // Clamped in int before narrowing, so 30000 + 10000 gives 32767 instead of wrapping to a
        // negative sample.
        dst[i] = int16_t(std::clamp(int(dst[i]) + int(src[i]), -32768, 32767));
      }
      done += n;
      v.frame += n;
      if (v.frame < total) continue;
      if (v.loopsLeft == 0) {
        v.ended = true;
      } else {
        if (v.loopsLeft > 0) --v.loopsLeft;
        v.frame = 0;
      }
    }
  }
}

void SoundMixer::sweep() {
  std::vector<Voice> ended;  // destroyed after the lock below is released
  MutexLock lock(mutex_);
  auto it = std::stable_partition(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.ended; });
  std::move(it, voices_.end(), std::back_inserter(ended));
  voices_.erase(it, voices_.end());
}

VoiceId SoundMixer::start(const SoundPlay& play) {
  sweep();
  const VoiceId id = next_++;
  if (!play.sound || play.sound->frames() == 0) return id;  // nothing to play: over at once
  MutexLock lock(mutex_);
  voices_.push_back({id, play.sound, 0, play.loops < 0 ? -1 : play.loops});
  return id;
}

void SoundMixer::stop(VoiceId voice) {
  std::shared_ptr<const DecodedSound> released;  // dropped after the lock
  {
    MutexLock lock(mutex_);
    auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
    if (it == voices_.end()) return;
    // Taken out first, so that erasing the voice cannot drop the last reference under the lock.
    released = std::move(it->sound);
    voices_.erase(it);
  }
  sweep();
}

bool SoundMixer::isPlaying(VoiceId voice) const {
  MutexLock lock(mutex_);
  return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice && !v.ended; });
}

}  // namespace platform::ui
