#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::graphics {

// The block structure of a GIF, read before any pixel is decoded: how many frames the decoder
// (stb_image) will make and where the graphic control blocks ask for "restore to previous".
// The walk follows stb_image's own reading of the blocks byte for byte (including how it skips
// a graphic control block of unusual length), so it never counts fewer frames than it decodes.
struct GifLayout {
  int width = 0;  // the logical screen: every decoded frame has this size
  int height = 0;
  int frames = 0;  // image descriptors met before the end, an unknown block or a missing palette
  // Offsets of the flag bytes of graphic control blocks whose disposal is 3.
  std::vector<size_t> restorePreviousFlags;

  // Nothing when the bytes do not start with a GIF header.
  static std::optional<GifLayout> of(std::span<const uint8_t> bytes);
};

// A copy of the GIF in which disposal 3 ("restore to previous") reads as 2 ("restore to
// background"). stb_image handles disposal 3 from the third frame on by reading before the start
// of its own frame buffer; with 2 it restores the background instead, as it already does for
// disposal 3 on the second frame.
std::vector<uint8_t> withoutRestorePrevious(std::span<const uint8_t> bytes, const GifLayout& layout);

}  // namespace platform::graphics
