#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::graphics {

// How a camera asks for its JPEG to be turned to stand upright: the EXIF orientation (TIFF tag
// 0x0112 of the first image directory in the APP1 "Exif" segment), 1 to 8; 1 (as stored) when
// the picture says nothing, or says it in a way that cannot be read. Reads only the segments
// before the scan, every offset checked against the segment.
int jpegExifOrientation(std::span<const uint8_t> jpeg);

// RGBA pixels (4 bytes each) turned upright for `orientation`: 2 to 8 mirror and turn them, and
// 5 to 8 swap `width` and `height`, which are updated. 1 (or anything else) answers a copy.
std::vector<uint8_t> orientRgba(std::span<const uint8_t> rgba, int& width, int& height, int orientation);

}  // namespace platform::graphics
