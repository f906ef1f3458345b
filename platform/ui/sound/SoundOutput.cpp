/*
 * Keeps the one output that sounds go to, and implements the recorder used when there is no
 * device. The recorder never removes a voice: whether one still plays is worked out from its start
 * time when asked, so a voice that simply runs out adds no Stopped event.
 */
#include "platform/ui/sound/SoundOutput.h"

#include <algorithm>

#include "platform/RunLoop.h"

namespace platform::ui {

namespace {
std::shared_ptr<SoundOutput>& installed() {
  static std::shared_ptr<SoundOutput> output = std::make_shared<SoundRecorder>();
  return output;
}
}  // namespace

std::shared_ptr<SoundOutput> currentSoundOutput() { return installed(); }

void setSoundOutput(std::shared_ptr<SoundOutput> output) {
  // Null means a fresh recorder, so the installed output is never null and earlier recordings do
  // not carry over.
  installed() = output ? std::move(output) : std::make_shared<SoundRecorder>();
}

// The initialiser reads the current output before the body replaces it; nested scopes must end in
// the reverse order of their start.
ScopedSoundOutput::ScopedSoundOutput(std::shared_ptr<SoundOutput> output) : previous_(currentSoundOutput()) {
  setSoundOutput(std::move(output));
}

ScopedSoundOutput::~ScopedSoundOutput() { setSoundOutput(std::move(previous_)); }

VoiceId SoundRecorder::start(const SoundPlay& play) {
  const VoiceId id = next_++;
  const std::string name = play.sound ? play.sound->name : std::string();
  const double length = play.sound ? play.sound->seconds() : 0;
  const TimePoint now = RunLoop::main().now();
  voices_.push_back({id, name, play.loops, length, now});
  events_.push_back({EventKind::Started, id, name, play.loops, length, now});
  return id;
}

void SoundRecorder::stop(VoiceId voice) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
  if (it == voices_.end() || !playing(*it)) return;
  it->stopped = true;
  events_.push_back({EventKind::Stopped, voice, it->name, it->loops, it->seconds, RunLoop::main().now()});
}

const SoundRecorder::Voice* SoundRecorder::find(VoiceId id) const {
  auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  return it == voices_.end() ? nullptr : &*it;
}

// A 2 second sound with loops 1 plays while less than 4 seconds have passed, and is over at
// exactly 4. A negative loop count plays until stopped, whatever the length.
bool SoundRecorder::playing(const Voice& v) const {
  if (v.stopped) return false;
  if (v.loops < 0) return true;
  const double played = std::chrono::duration<double>(RunLoop::main().now() - v.startedAt).count();
  return played < v.seconds * (v.loops + 1);
}

bool SoundRecorder::isPlaying(VoiceId voice) const {
  const Voice* v = find(voice);
  return v && playing(*v);
}

std::vector<std::string> SoundRecorder::playingNames() const {
  std::vector<std::string> out;
  for (const auto& v : voices_) {
    if (playing(v)) out.push_back(v.name);
  }
  return out;
}

}  // namespace platform::ui
