#pragma once

#include <cstdint>

#include "media/GUID.h"

// The mixer's PCM output. This platform has no such device: every decoded sample leaves
// through the channels' media hooks, so the player keeps its format and accepts nothing.
class CAudioPlayer {
 public:
  struct WaveFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 8000;
    uint32_t avgBytesPerSec = 16000;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;
  };

  // Stores the format; refused while a device is open.
  bool SetWaveFormat(unsigned rate, unsigned short channels, unsigned short bits);
  // Closes any device and opens none.
  int OpenDevice(const GUID* guid);
  // Nothing is kept while no device is open.
  int PlayWaveBuff(const char* data, unsigned length);
  void CloseDevice();

  const WaveFormat& Format() const { return m_format; }
  bool IsOpened() const { return m_bOpened; }

 private:
  WaveFormat m_format;
  bool m_bOpened = false;
};
