/*
 * Records the pulled audio to a file. Open writes a header with a zero data size, Consume appends
 * each cycle on the device thread, and Close joins that thread before rewriting the header with
 * the final size.
 */
#include "media/WavFileAudioDevice.h"

#include <cstdint>
#include <cstring>

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

WavFileAudioDevice::WavFileAudioDevice(std::filesystem::path path, unsigned framesPerCycle)
    : ThreadedAudioDevice(framesPerCycle), m_path(std::move(path)) {}

// Joins the thread while Consume still resolves to this class and m_file still exists; the base
// destructor runs too late for that.
WavFileAudioDevice::~WavFileAudioDevice() { Close(); }

bool WavFileAudioDevice::Open(const AudioFormat& format, PullCallback pull) {
  if (!format.interleaved) return false;
  Close();
  if (!ThreadedAudioDevice::Open(format, std::move(pull))) return false;
  m_file.reset(std::fopen(m_path.c_str(), "wb"));
  if (!m_file) {
    ThreadedAudioDevice::Close();
    return false;
  }
  m_nDataBytes = 0;
  WriteHeader();
  return true;
}

void WavFileAudioDevice::Close() {
  ThreadedAudioDevice::Close();
  if (!m_file) return;
  WriteHeader();
  m_file.reset();
}

void WavFileAudioDevice::Consume(unsigned) {
  if (!m_file) return;
  const auto& data = Buffer(0);
  m_nDataBytes += std::fwrite(data.data(), 1, data.size(), m_file.get());
}

void WavFileAudioDevice::WriteHeader() {
  uint8_t h[44];
  // Capped so that adding 36 below cannot wrap: 0xFFFFFFD3 + 36 = 0xFFFFFFF7.
  const uint32_t data = m_nDataBytes > 0xFFFFFFD3u ? 0xFFFFFFD3u : static_cast<uint32_t>(m_nDataBytes);
  const uint16_t channels = static_cast<uint16_t>(m_format.channels);
  const uint16_t bits = static_cast<uint16_t>(m_format.bytesPerSample * 8);
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, m_format.bytesPerSample == 4 ? 3 : 1);  // IEEE float or PCM
  Put16(h + 22, channels);
  Put32(h + 24, static_cast<uint32_t>(m_format.sampleRate));
  // Bytes per second: 48000 Hz with 4-byte frames gives 192000.
  Put32(h + 28, static_cast<uint32_t>(m_format.sampleRate * m_format.BytesPerFrame()));
  Put16(h + 32, static_cast<uint16_t>(m_format.BytesPerFrame()));
  Put16(h + 34, bits);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data);
  // Overwrites the header in place, then returns to the end so that later samples are appended.
  std::fseek(m_file.get(), 0, SEEK_SET);
  std::fwrite(h, 1, sizeof h, m_file.get());
  std::fseek(m_file.get(), 0, SEEK_END);
}
