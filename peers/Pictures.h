#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace peers {

// Pictures made in code for the loopback service, tests and benchmarks: a deterministic pattern
// (diagonal gradient, a bright square whose place follows `seed`) so that a decoded picture can
// be checked by its pixels. Encoded by stb_image_write (PNG, JPEG) or by the small GIF writer
// here (uncompressed LZW codes, which every decoder reads).
struct PictureSpec {
  int width = 16;
  int height = 16;
  int seed = 0;
};

// Straight RGBA bytes of the pattern (rows packed).
std::string picturePixels(const PictureSpec& spec);
// The colour of the pattern at a pixel, as 0xRRGGBB.
uint32_t pictureColorAt(const PictureSpec& spec, int x, int y);

std::string pngPicture(const PictureSpec& spec);
// Straight RGBA bytes (rows packed) as a PNG.
std::string pngOfPixels(int width, int height, const std::string& rgba);
// quality 1…100
std::string jpegPicture(const PictureSpec& spec, int quality = 90);
// `frames` frames of the pattern (frame i with seed spec.seed + i), each shown `delayCs`
// hundredths of a second; the palette is 3-3-2 bits of red, green and blue.
std::string gifPicture(const PictureSpec& spec, int frames, int delayCs = 10);
// A GIF of the given straight RGBA frames (rows packed, width x height each), each shown `delayCs`
// hundredths of a second, colours cut to the 3-3-2 palette; pixels with alpha under 128 are
// transparent (then every frame clears to transparent before the next).
std::string gifFromFrames(int width, int height, const std::vector<std::string>& rgbaFrames, int delayCs);
// The same with a delay of its own for each frame.
std::string gifFromFrames(int width, int height, const std::vector<std::string>& rgbaFrames,
                          const std::vector<int>& delaysCs);

}  // namespace peers
