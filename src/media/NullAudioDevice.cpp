/*
 * Runs the pull callback on demand over zero-filled buffers, which Open counts out from the format
 * and Pull sizes for each cycle.
 */
#include "media/NullAudioDevice.h"

#include <algorithm>

bool NullAudioDevice::Open(const AudioFormat& format, PullCallback pull) {
  if (!Supported(format) || !pull) return false;
  // Closing comes after the checks, so a refused Open leaves an earlier one running.
  Close();
  m_format = format;
  m_pull = std::move(pull);
  m_buffers.assign(static_cast<size_t>(format.BufferCount()), {});
  m_pointers.assign(m_buffers.size(), nullptr);
  m_bOpened = true;
  return true;
}

bool NullAudioDevice::Start() {
  m_bStarted = m_bOpened;
  return m_bStarted;
}

void NullAudioDevice::Close() {
  m_bStarted = false;
  m_bOpened = false;
  m_pull = nullptr;
}

bool NullAudioDevice::Pull(unsigned frames) {
  if (!m_bStarted || frames == 0 || frames > 65536) return false;
  // With 1024 frames, 2 channels and 4-byte samples, two buffers get 4096 bytes each, a single one
  // 8192.
  const size_t samplesPerBuffer = static_cast<size_t>(frames) * static_cast<size_t>(m_format.channels) /
                                  static_cast<size_t>(m_format.BufferCount());
  for (size_t i = 0; i < m_buffers.size(); ++i) {
    m_buffers[i].assign(samplesPerBuffer * static_cast<size_t>(m_format.bytesPerSample), 0);
    // Taken afresh each cycle because assign may move the storage.
    m_pointers[i] = m_buffers[i].data();
  }
  m_pull(m_pointers.data(), static_cast<int>(m_pointers.size()), frames);
  return true;
}
