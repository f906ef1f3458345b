#pragma once

#include <cstddef>
#include <cstdint>

// Halves a plane of 8-bit samples in both directions: each output sample is the rounded mean of
// the 2 x 2 block under it, which is what bilinear sampling at the output's pixel centres gives
// at exactly half the size. `width` x `height` is the output; the source holds 2 x width columns
// and 2 x height rows, rows `srcStride` bytes apart.
void HalvePlane(const uint8_t* src, size_t srcStride, uint8_t* dst, size_t dstStride, int width, int height);
