#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

// A sound decoded once, in the format the kit plays: signed 16-bit stereo at 44.1 kHz,
// interleaved. Immutable once made, so the audio thread may read it while the main thread
// holds it.
struct DecodedSound {
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  // Longer files are refused rather than held in memory (about 53 MB at this format).
  static constexpr double kMaxSeconds = 300;

  std::string name;              // the file's name, for logs and the recorder
  std::vector<int16_t> samples;  // kChannels per frame

  [[nodiscard]] std::size_t frames() const { return samples.size() / kChannels; }
  [[nodiscard]] double seconds() const { return double(frames()) / kSampleRate; }
};

struct SoundDecodeResult {
  std::shared_ptr<const DecodedSound> sound;  // null on failure
  std::string error;                          // why, when it failed
};

// Decodes the first audio stream of a local file (MP3, WAV, anything FFmpeg reads; only the
// file protocol is allowed) and converts it to the kit's format. Any thread.
[[nodiscard]] SoundDecodeResult decodeSoundFile(const std::filesystem::path& path);

}  // namespace platform::ui
