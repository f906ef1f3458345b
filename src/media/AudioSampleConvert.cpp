/*
 * Sums float sources into a mix and writes that mix out as 16-bit or float samples. Accumulate
 * leaves its sums unlimited, so levels above full scale survive until WriteSlice, which limits
 * only the 16-bit output, through ToS16. Nothing is kept between calls.
 */
#include "media/AudioSampleConvert.h"

#include <cstdint>

namespace audioconvert {

namespace {
int16_t ToS16(float sample) {
  float scaled = sample * 32767.0f;
  // Several buses may sum above full scale; clamp instead of wrapping.
  if (scaled > 32767.0f) scaled = 32767.0f;
  if (scaled < -32767.0f) scaled = -32767.0f;
  return static_cast<int16_t>(scaled);  // truncates toward zero
}
}  // namespace

void Accumulate(float* mix, const float* src, size_t count, float gain) {
  if (gain == 1.0f) {
    for (size_t i = 0; i < count; ++i) mix[i] += src[i];
  } else {
    for (size_t i = 0; i < count; ++i) mix[i] += src[i] * gain;
  }
}

void WriteSlice(const float* mix, size_t frames, int channels, void* const* buffers, int bufferCount,
                int bytesPerSample, size_t firstFrame) {
  if (channels <= 0 || bufferCount <= 0) return;
  const auto c = static_cast<size_t>(channels);
  // The buffer count alone selects the layout; planar mono also counts as interleaved and comes
  // out the same, since its stride is 1.
  const bool interleaved = bufferCount == 1;
  const size_t stride = interleaved ? c : 1;  // samples between two frames of one channel
  for (size_t ch = 0; ch < c; ++ch) {
    const size_t buffer = interleaved ? 0 : ch;
    if (buffer >= static_cast<size_t>(bufferCount)) break;
    // For stereo with firstFrame 10, channel 1 starts at 1 + 10 * 2 = 21 when interleaved, or at
    // 10 in its own buffer.
    const size_t start = (interleaved ? ch : 0) + firstFrame * stride;
    if (bytesPerSample == 2) {
      auto* out = static_cast<int16_t*>(buffers[buffer]) + start;
      for (size_t f = 0; f < frames; ++f) out[f * stride] = ToS16(mix[f * c + ch]);
    } else if (bytesPerSample == 4) {
      auto* out = static_cast<float*>(buffers[buffer]) + start;
      for (size_t f = 0; f < frames; ++f) out[f * stride] = mix[f * c + ch];
    }
  }
}

}  // namespace audioconvert
