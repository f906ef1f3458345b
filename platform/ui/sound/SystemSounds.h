#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/sound/SoundOutput.h"

namespace platform::ui {

using SystemSoundId = uint32_t;

struct SystemSoundCreateResult {
  SystemSoundId id = 0;  // 0 when it failed
  std::string error;
};

// Short sounds made from files by id: create (decodes the file once), play (a new voice each
// time, so quick plays overlap), dispose (stops its voices and forgets it). Voices go to the
// current SoundOutput. Main thread only.
class SystemSounds {
 public:
  static SystemSounds& shared();

  [[nodiscard]] SystemSoundCreateResult create(const std::filesystem::path& file);
  // False for an id that is not (or no longer) known.
  bool play(SystemSoundId id);
  void dispose(SystemSoundId id);
  [[nodiscard]] bool exists(SystemSoundId id) const { return sounds_.count(id) != 0; }

  // Forgets every sound without stopping anything (test set-up).
  void reset();

 private:
  struct Entry {
    std::shared_ptr<const DecodedSound> sound;
    std::vector<std::pair<std::weak_ptr<SoundOutput>, VoiceId>> voices;
  };
  std::map<SystemSoundId, Entry> sounds_;
  SystemSoundId next_ = 1;
};

}  // namespace platform::ui
