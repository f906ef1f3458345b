#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

#include "media/ThreadedAudioDevice.h"

// A paced device that writes what it pulls to a WAV file (PCM 16-bit or IEEE float,
// interleaved), for a person to listen to or inspect. The header is completed on Close.
class WavFileAudioDevice : public ThreadedAudioDevice {
 public:
  explicit WavFileAudioDevice(std::filesystem::path path, unsigned framesPerCycle = kDefaultFrames);
  ~WavFileAudioDevice() override;

  // Interleaved formats only; false when the file cannot be made.
  bool Open(const AudioFormat& format, PullCallback pull) override;
  void Close() override;
  uint64_t DataBytes() const { return m_nDataBytes; }

 protected:
  void Consume(unsigned frames) override;

 private:
  struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  void WriteHeader();

  std::filesystem::path m_path;
  std::unique_ptr<std::FILE, FileClose> m_file;
  uint64_t m_nDataBytes = 0;
};
