/*
 * Maps ids to decoded sounds and remembers which voices each one started, so that disposing of a
 * sound can silence them. Each voice is kept with a weak reference to the output it began on,
 * because the current output may have been replaced since.
 */
#include "platform/ui/sound/SystemSounds.h"

#include <algorithm>

namespace platform::ui {

SystemSounds& SystemSounds::shared() {
  static SystemSounds sounds;
  return sounds;
}

SystemSoundCreateResult SystemSounds::create(const std::filesystem::path& file) {
  auto decoded = decodeSoundFile(file);
  if (!decoded.sound) return {0, std::move(decoded.error)};
  const SystemSoundId id = next_++;
  sounds_[id] = Entry{std::move(decoded.sound), {}};
  return {id, {}};
}

bool SystemSounds::play(SystemSoundId id) {
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return false;
  auto output = currentSoundOutput();
  auto& voices = it->second.voices;
  // Forget voices that have ended, so a sound played every step keeps a short list.
  std::erase_if(voices, [](const auto& v) {
    auto out = v.first.lock();
    return !out || !out->isPlaying(v.second);
  });
  voices.emplace_back(output, output->start({it->second.sound, 0}));
  return true;
}

void SystemSounds::dispose(SystemSoundId id) {
  auto it = sounds_.find(id);
  if (it == sounds_.end()) return;
  // Moved out of the map first, so the id is already unknown while its voices are being stopped.
  const Entry entry = std::move(it->second);
  sounds_.erase(it);
  for (const auto& [weakOutput, voice] : entry.voices) {
    if (auto output = weakOutput.lock()) output->stop(voice);
  }
}

// next_ is left alone, so numbering carries on and does not start again at 1.
void SystemSounds::reset() { sounds_.clear(); }

}  // namespace platform::ui
