/*
 * Shrinks pictures and encodes them. Scaling takes its target size from
 * compressedSizeByDesiredHeight and averages the stored premultiplied bytes directly. The JPEG
 * path first unpacks the picture into tightly packed straight RGBA rows, the layout the stb writer
 * reads, and gathers the output through a callback. PNG encoding is left to the image class.
 */
#include "foundation/ImageAdditions.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace gfx = platform::graphics;

namespace {

// Straight RGBA rows from the picture's premultiplied native-endian 0xAARRGGBB pixels.
std::vector<uint8_t> straightRGBA(const gfx::Image& image) {
  const int w = image.pixelWidth();
  const int h = image.pixelHeight();
  // The width is widened first so that the product is computed in size_t, not int.
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const gfx::Color c = image.pixelAt(x, y);
      uint8_t* p = &out[(static_cast<size_t>(y) * w + x) * 4];
      // Clamping precedes the narrowing cast, because a channel slightly above 1 would wrap: 1.01
      // * 255 rounds to 258, which is 2 as a byte.
      p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0, 1.0) * 255));
      p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0, 1.0) * 255));
      p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0, 1.0) * 255));
      p[3] = static_cast<uint8_t>(std::lround(std::clamp(c.a, 0.0, 1.0) * 255));
    }
  }
  return out;
}

// stb_image_write hands the encoded bytes over in pieces.
void appendBytes(void* context, void* data, int size) {
  // The context is the output vector that jpegRepresentation passes along; appending keeps the
  // pieces in the order they arrive.
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

gfx::Size compressedSizeByDesiredHeight(int width, int height, int limit) {
  if (width <= limit && height <= limit) return {double(width), double(height)};
  if (width > height) {
    // With a limit of 1000, 4000 x 3000 becomes 1000 x 750. For 5000 x 2 the height would round
    // from 0.4 to 0, so max keeps it at 1.
    return {double(limit), std::max(1.0, std::round(double(limit) * height / width))};
  }
  return {std::max(1.0, std::round(double(limit) * width / height)), double(limit)};
}

gfx::ImageRef compressByDesiredHeight(const gfx::ImageRef& image, int limit) {
  if (!image || limit < 1) return nullptr;
  const int w = image->pixelWidth();
  const int h = image->pixelHeight();
  const gfx::Size size = compressedSizeByDesiredHeight(w, h, limit);
  const int nw = static_cast<int>(size.width);
  const int nh = static_cast<int>(size.height);
  // Hands back the same shared picture, not a copy.
  if (nw == w && nh == h) return image;
  const uint8_t* src = image->data();
  const int stride = image->stride();
  std::vector<uint8_t> dst(static_cast<size_t>(nw) * nh * 4);
  // Each target pixel averages the source pixels its area covers (premultiplied, so colours of
  // transparent pixels do not bleed).
  for (int ty = 0; ty < nh; ++ty) {
    // Source rows are shared out without gaps or overlap: 5 rows onto 2 give rows 0-1 and 2-4. The
    // product is taken in 64 bits so that it cannot overflow an int, and the max below ensures at
    // least one row, so the divisor n is never 0.
    const int y0 = static_cast<int>(int64_t(ty) * h / nh);
    const int y1 = std::max(y0 + 1, static_cast<int>(int64_t(ty + 1) * h / nh));
    for (int tx = 0; tx < nw; ++tx) {
      const int x0 = static_cast<int>(int64_t(tx) * w / nw);
      const int x1 = std::max(x0 + 1, static_cast<int>(int64_t(tx + 1) * w / nw));
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int y = y0; y < y1; ++y) {
        // Rows are stepped by stride, which may exceed four bytes per pixel times the width.
        const uint8_t* row = src + static_cast<size_t>(y) * stride;
        for (int x = x0; x < x1; ++x) {
          // Channels are summed by byte position, so the result keeps the source's byte order
          // whatever it is.
          for (int k = 0; k < 4; ++k) sum[k] += row[x * 4 + k];
        }
      }
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      uint8_t* out = &dst[(static_cast<size_t>(ty) * nw + tx) * 4];
      // Adding half the divisor rounds to nearest: a sum of 7 over 4 pixels gives 2, where plain
      // division would give 1.
      for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>((sum[k] + n / 2) / n);
    }
  }
  return gfx::Image::fromPremultiplied(nw, nh, std::move(dst), nw * 4, 1);
}

std::optional<std::vector<uint8_t>> jpegRepresentation(const gfx::Image& image, double quality) {
  const auto rgba = straightRGBA(image);
  std::vector<uint8_t> out;
  // The writer takes whole steps from 1 to 100: 0.85 becomes 85, 0 becomes 1, and anything above 1
  // becomes 100.
  const int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
  // The JPEG writer ignores the fourth channel, so transparency is dropped, not blended onto a
  // background.
  if (!stbi_write_jpg_to_func(appendBytes, &out, image.pixelWidth(), image.pixelHeight(), 4, rgba.data(), q)) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<uint8_t>> pngRepresentation(const gfx::Image& image) {
  auto bytes = image.pngData();
  // An empty result is taken as failure.
  if (bytes.empty()) return std::nullopt;
  return bytes;
}
