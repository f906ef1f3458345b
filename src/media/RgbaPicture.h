#pragma once

#include <cstdint>
#include <vector>

// A presented picture: rows top first, 4 bytes per pixel (R, G, B, A), `stride` bytes apart.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> bytes;

  void Resize(int w, int h) {
    width = w;
    height = h;
    stride = w * 4;
    bytes.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
  }
  const uint8_t* Pixel(int x, int y) const {
    return bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4;
  }
};
