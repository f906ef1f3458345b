#pragma once

#include <cstdint>

#include "media/AudioDevice.h"

// A device that plays through SDL2, for a person to listen to. SDL's audio thread asks
// for interleaved samples; planar formats are refused. SDL's audio subsystem is started by the
// first Open of the process and kept for the rest of it.
class SdlAudioDevice : public AudioDevice {
 public:
  static constexpr unsigned kDefaultFrames = 1024;

  SdlAudioDevice() = default;
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  bool Open(const AudioFormat& format, PullCallback pull) override;
  bool Start() override;
  void Stop() override;
  void Close() override;
  const AudioFormat& Format() const override { return m_format; }

 private:
  static void Callback(void* self, uint8_t* stream, int length);

  AudioFormat m_format;
  PullCallback m_pull;
  uint32_t m_device = 0;
};
