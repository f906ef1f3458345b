#pragma once

#include <cstdint>
#include <vector>

#include "media/AudioDevice.h"

// A device that plays nothing and is pulled by hand: each Pull(N) runs the callback once, in
// the caller's thread, and keeps what it wrote for inspection. Deterministic, for tests.
class NullAudioDevice : public AudioDevice {
 public:
  static constexpr unsigned kDefaultFrames = 1024;

  bool Open(const AudioFormat& format, PullCallback pull) override;
  bool Start() override;
  void Stop() override { m_bStarted = false; }
  void Close() override;
  const AudioFormat& Format() const override { return m_format; }

  // One render cycle of `frames` frames; false while not started.
  bool Pull(unsigned frames = kDefaultFrames);
  // The bytes of buffer i written by the last cycle.
  const std::vector<uint8_t>& Buffer(int i) const { return m_buffers[static_cast<size_t>(i)]; }

 protected:
  AudioFormat m_format;
  PullCallback m_pull;
  std::vector<std::vector<uint8_t>> m_buffers;
  std::vector<void*> m_pointers;
  bool m_bOpened = false;
  bool m_bStarted = false;
};
