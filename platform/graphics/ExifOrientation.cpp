/*
 * Finds the orientation in a JPEG's header and rearranges pixels to match it.
 * jpegExifOrientation() walks the marker segments to the first APP1 that starts with the Exif
 * prefix and passes the rest of it to orientationInExif(), which reads the TIFF directory through
 * TiffReader. A failed check on the way ends the search with 1. orientRgba() does no parsing and
 * takes the orientation as a plain argument.
 */
#include "platform/graphics/ExifOrientation.h"

#include <cstring>
#include <optional>
#include <utility>

namespace platform::graphics {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
// A directory longer than this is not a camera's: reading stops.
constexpr uint16_t kMaxEntries = 512;

// The TIFF structure inside the APP1 segment, in its own byte order.
class TiffReader {
 public:
  TiffReader(std::span<const uint8_t> tiff, bool bigEndian) : tiff_(tiff), bigEndian_(bigEndian) {}

  [[nodiscard]] std::optional<uint16_t> u16(size_t at) const {
    // Subtracting after the first test cannot wrap, whereas at + 2 could for a huge offset.
    if (at > tiff_.size() || tiff_.size() - at < 2) return std::nullopt;
    const uint8_t* p = tiff_.data() + at;
    return bigEndian_ ? uint16_t((p[0] << 8) | p[1]) : uint16_t((p[1] << 8) | p[0]);
  }
  [[nodiscard]] std::optional<uint32_t> u32(size_t at) const {
    // The halves swap places with the byte order: little-endian 08 00 00 00 has its low half first
    // and reads as 8.
    const auto hi = u16(bigEndian_ ? at : at + 2);
    const auto lo = u16(bigEndian_ ? at + 2 : at);
    if (!hi || !lo) return std::nullopt;
    return (uint32_t(*hi) << 16) | *lo;
  }

 private:
  std::span<const uint8_t> tiff_;
  bool bigEndian_;
};

int orientationInExif(std::span<const uint8_t> tiff) {
  if (tiff.size() < 8) return 1;
  bool bigEndian;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    bigEndian = true;
  } else if (tiff[0] == 'I' && tiff[1] == 'I') {
    bigEndian = false;
  } else {
    return 1;
  }
  const TiffReader r(tiff, bigEndian);
  if (r.u16(2) != uint16_t{42}) return 1;
  const auto directory = r.u32(4);
  if (!directory) return 1;
  const auto count = r.u16(*directory);
  if (!count || *count > kMaxEntries) return 1;
  for (uint16_t i = 0; i < *count; ++i) {
    // Entries are 12 bytes each and follow the 2-byte count: with the directory at 8, entry 1
    // starts at 8 + 2 + 12 = 22.
    const size_t entry = size_t(*directory) + 2 + size_t(i) * 12;
    const auto tag = r.u16(entry);
    if (!tag) return 1;
    if (*tag != kOrientationTag) continue;
    // The value is read as one short below, so another type or count gives 1.
    if (r.u16(entry + 2) != kShortType || r.u32(entry + 4) != uint32_t{1}) return 1;
    const auto value = r.u16(entry + 8);  // a single short sits at the start of the value field
    return value && *value >= 1 && *value <= 8 ? *value : 1;
  }
  return 1;
}

}  // namespace

int jpegExifOrientation(std::span<const uint8_t> jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return 1;
  size_t at = 2;
  while (at + 4 <= jpeg.size()) {
    if (jpeg[at] != 0xFF) return 1;
    const uint8_t marker = jpeg[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return 1;  // the scan (or the end): no more segments
    const size_t length = (size_t(jpeg[at + 2]) << 8) | jpeg[at + 3];
    // The length counts its own two bytes but not the marker; below 2, the length - 2 further on
    // would wrap.
    if (length < 2 || at + 2 + length > jpeg.size()) return 1;
    const auto body = jpeg.subspan(at + 4, length - 2);
    // An APP1 segment without this prefix is stepped over like the others.
    if (marker == 0xE1 && body.size() >= 6 && std::memcmp(body.data(), "Exif\0\0", 6) == 0) {
      return orientationInExif(body.subspan(6));
    }
    at += 2 + length;
  }
  return 1;
}

std::vector<uint8_t> orientRgba(std::span<const uint8_t> rgba, int& width, int& height, int orientation) {
  // The stored size, kept apart because width and height are overwritten at the end. rgba must
  // hold w * h * 4 bytes.
  const int w = width, h = height;
  if (orientation < 2 || orientation > 8) return {rgba.begin(), rgba.end()};
  const bool swaps = orientation >= 5;
  const int outW = swaps ? h : w;
  const int outH = swaps ? w : h;
  std::vector<uint8_t> out(size_t(outW) * size_t(outH) * 4);
  for (int dy = 0; dy < outH; ++dy) {
    for (int dx = 0; dx < outW; ++dx) {
      // Each output pixel looks up its source. For orientation 6, a 3 x 2 picture becomes 2 x 3,
      // and output (0, 0) reads sx 0, sy 1: the stored bottom left corner.
      int sx = dx, sy = dy;
      switch (orientation) {
        case 2:  // mirrored
          sx = w - 1 - dx;
          break;
        case 3:  // upside down
          sx = w - 1 - dx;
          sy = h - 1 - dy;
          break;
        case 4:  // mirrored upside down
          sy = h - 1 - dy;
          break;
        case 5:  // mirrored along the main diagonal
          sx = dy;
          sy = dx;
          break;
        case 6:  // to be turned a quarter clockwise
          sx = dy;
          sy = h - 1 - dx;
          break;
        case 7:  // mirrored along the other diagonal
          sx = w - 1 - dy;
          sy = h - 1 - dx;
          break;
        case 8:  // to be turned a quarter anticlockwise
          sx = w - 1 - dy;
          sy = dx;
          break;
        default:
          break;
      }
      std::memcpy(&out[(size_t(dy) * size_t(outW) + size_t(dx)) * 4], &rgba[(size_t(sy) * size_t(w) + size_t(sx)) * 4],
                  4);
    }
  }
  width = outW;
  height = outH;
  return out;
}

}  // namespace platform::graphics
