#pragma once

#include <cstddef>

// The output stage of the audio manager: a mixed slice of interleaved floats written to the
// device's buffers. No allocation; called on the audio render thread.
namespace audioconvert {

// Adds `count` samples of `src`, scaled by `gain`, to `mix`.
void Accumulate(float* mix, const float* src, size_t count, float gain);

// Writes `frames` frames of `channels` interleaved floats into the device buffers at frame
// offset `firstFrame`. Interleaved: one buffer of frames x channels samples. Planar: buffer c
// holds channel c. bytesPerSample 2: each sample times 32767, clamped to +-32767 and truncated
// toward zero (1.0 -> 32767, -0.5 -> -16383); 4: copied unchanged. Other widths write nothing.
void WriteSlice(const float* mix, size_t frames, int channels, void* const* buffers, int bufferCount,
                int bytesPerSample, size_t firstFrame);

}  // namespace audioconvert
