#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/sound/DecodedSound.h"

namespace platform::ui {

using VoiceId = uint64_t;

// One playing of a sound: `loops` more times after the first (-1: until stopped).
struct SoundPlay {
  std::shared_ptr<const DecodedSound> sound;
  int loops = 0;
};

// Where the kit's sounds go: the audio device in the app, a recorder headless and in tests.
// Every method is called on the main thread; an output that plays on another thread says so.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  // Starts a voice and answers its id (never 0).
  virtual VoiceId start(const SoundPlay& play) = 0;
  // Stops a voice; nothing for one that has ended or is unknown.
  virtual void stop(VoiceId voice) = 0;
  [[nodiscard]] virtual bool isPlaying(VoiceId voice) const = 0;
};

// The output new voices go to: a SoundRecorder until the application installs another.
std::shared_ptr<SoundOutput> currentSoundOutput();
void setSoundOutput(std::shared_ptr<SoundOutput> output);

// Installs an output for a scope and puts the previous one back (tests).
class ScopedSoundOutput {
 public:
  explicit ScopedSoundOutput(std::shared_ptr<SoundOutput> output);
  ~ScopedSoundOutput();
  ScopedSoundOutput(const ScopedSoundOutput&) = delete;
  ScopedSoundOutput& operator=(const ScopedSoundOutput&) = delete;

 private:
  std::shared_ptr<SoundOutput> previous_;
};

// The output without a device: it plays nothing and records what would have played, timed on
// the main run loop's clock (virtual in tests). A voice plays from its start for the sound's
// length times (loops + 1), or until stopped when it loops for ever.
class SoundRecorder : public SoundOutput {
 public:
  enum class EventKind { Started, Stopped };
  struct Event {
    EventKind kind;
    VoiceId voice;
    std::string name;  // the sound's file name
    int loops;
    double seconds;  // the sound's length
    TimePoint at;
  };

  VoiceId start(const SoundPlay& play) override;
  // Records a stop only for a voice still playing.
  void stop(VoiceId voice) override;
  [[nodiscard]] bool isPlaying(VoiceId voice) const override;

  [[nodiscard]] const std::vector<Event>& events() const { return events_; }
  // The names of the voices playing now, in the order they started.
  [[nodiscard]] std::vector<std::string> playingNames() const;

 private:
  struct Voice {
    VoiceId id;
    std::string name;
    int loops;
    double seconds;
    TimePoint startedAt;
    bool stopped = false;
  };
  [[nodiscard]] const Voice* find(VoiceId id) const;
  [[nodiscard]] bool playing(const Voice& v) const;

  std::vector<Voice> voices_;
  std::vector<Event> events_;
  VoiceId next_ = 1;
};

}  // namespace platform::ui
