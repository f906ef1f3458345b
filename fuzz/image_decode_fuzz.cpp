// Decodes arbitrary bytes as a picture (PNG, JPEG, GIF) the way downloaded pictures are
// decoded, then scales and re-encodes what decoded as a shown picture would be. Nothing may
// crash, and a decoded picture keeps its promises: within the pixel budget (all GIF frames
// together), every frame the size of the picture.
//
// Seeds (fuzz/corpus/image_decode_fuzz): tiny.png, alpha.png, tiny.jpg and anim3.gif made by
// ffmpeg's testsrc/color sources; restore_previous.gif written by hand (four one-pixel frames
// with disposal 3).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "foundation/ImageAdditions.h"
#include "platform/graphics/GifLayout.h"
#include "platform/graphics/Image.h"

namespace ui = platform::graphics;

namespace {

// Scaling and encoding cost grows with the picture; the fuzzer explores decoding, not them.
constexpr int64_t kMaxPixelsToReencode = int64_t{256} * 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const auto layout = ui::GifLayout::of(bytes);
  const ui::ImageRef image = ui::Image::fromData(bytes);
  if (!image) return 0;
  const int64_t pixels = int64_t(image->pixelWidth()) * image->pixelHeight();
  const int64_t frames = std::max<int64_t>(1, int64_t(image->frames().size()));
  if (pixels < 1 || frames * pixels > ui::Image::kMaxPixels) std::abort();
  if (image->pixelWidth() > ui::Image::kMaxSide || image->pixelHeight() > ui::Image::kMaxSide) std::abort();
  if (image->isAnimated() &&
      ui::Image::gifWorkingPixels(frames, image->pixelWidth(), image->pixelHeight()) > ui::Image::kMaxPixels) {
    std::abort();
  }
  if (image->frames().size() > size_t(ui::Image::kMaxAnimationFrames)) std::abort();
  if (image->isAnimated() && (!layout || layout->frames < int(image->frames().size()))) std::abort();
  for (const auto& frame : image->frames()) {
    if (frame->pixelWidth() != image->pixelWidth() || frame->pixelHeight() != image->pixelHeight()) std::abort();
  }
  if (pixels <= kMaxPixelsToReencode) {
    const auto scaled = compressByDesiredHeight(image, 16);
    if (!scaled || scaled->pixelWidth() > 16 || scaled->pixelHeight() > 16) std::abort();
    (void)jpegRepresentation(*image, 1.0);
    (void)pngRepresentation(*image);
  }
  return 0;
}
