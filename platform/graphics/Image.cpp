/*
 * Makes shared pictures from raw pixels, encoded bytes, files and bundle names, and writes them
 * back as PNG. Pixels end up as premultiplied 32-bit words under a Cairo surface that reads the
 * buffer in place, so buffer and surface are owned together. Declared sizes are checked before
 * decoding; still pictures are then converted in place where the layout allows, and GIF frames are
 * copied out one by one. Variants with cap insets or animation share the pixels they came from. A
 * bundle name is checked, turned into a file path and loaded through the shared cache. Input that
 * cannot be used gives a null picture.
 */
#include "platform/graphics/Image.h"

#include <cairo.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/Bundle.h"
#include "platform/graphics/ExifOrientation.h"
#include "platform/graphics/GifLayout.h"
#include "platform/graphics/ImageCache.h"

namespace platform::graphics {

namespace {

// Memory from stb_image has to go back through its own free function, not through delete.
struct StbFree {
  void operator()(uint8_t* p) const { stbi_image_free(p); }
};
using StbPixels = std::unique_ptr<uint8_t, StbFree>;

}  // namespace

// Owns one pixel buffer and the surface that reads it. Just one of `owned`, `filled` and `decoded`
// holds the memory, depending on the constructor, and `data` points into it. Cairo does not copy
// the bytes, so the buffer must live as long as the surface.
struct Image::Pixels {
  int width = 0;
  int height = 0;
  int stride = 0;
  // Either pixels the kit made, or a decoder's buffer converted where it lies (a large
  // picture is not copied once more).
  std::vector<uint8_t> owned;
  std::unique_ptr<uint8_t[]> filled;
  StbPixels decoded;
  // Declared after the three buffers because members are initialised in this order: the
  // constructors read the address only once the buffer has been moved in.
  uint8_t* data = nullptr;
  cairo_surface_t* surface = nullptr;

  Pixels(int w, int h, int s, std::vector<uint8_t> bytes)
      : width(w), height(h), stride(s), owned(std::move(bytes)), data(owned.data()) {
    surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride);
  }
  Pixels(int w, int h, int s, std::unique_ptr<uint8_t[]> bytes)
      : width(w), height(h), stride(s), filled(std::move(bytes)), data(filled.get()) {
    surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride);
  }
  Pixels(int w, int h, int s, StbPixels bytes)
      : width(w), height(h), stride(s), decoded(std::move(bytes)), data(decoded.get()) {
    surface = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width, height, stride);
  }
  // The destructor body runs before the members are destroyed, so the surface goes before the
  // memory it reads.
  ~Pixels() { cairo_surface_destroy(surface); }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
};

Image::Image(Key, std::shared_ptr<const Pixels> pixels, double scale) : pixels_(std::move(pixels)), scale_(scale) {}

int Image::pixelWidth() const { return pixels_->width; }
int Image::pixelHeight() const { return pixels_->height; }
const uint8_t* Image::data() const { return pixels_->data; }
int Image::stride() const { return pixels_->stride; }
_cairo_surface* Image::surface() const { return pixels_->surface; }

// ---- Making --------------------------------------------------------------------------------------

namespace {

// The product is taken in 64 bits, since 65536 by 65536 would overflow an int. The stride must be
// exactly the one Cairo computes for the width, and the buffer must cover every row.
bool premultipliedFits(int width, int height, std::size_t bytes, int stride, double scale) {
  if (width <= 0 || height <= 0 || int64_t(width) * height > Image::kMaxPixels || scale <= 0) return false;
  return stride == cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) &&
         bytes >= std::size_t(stride) * std::size_t(height);
}

}  // namespace

// Common end of both fromPremultiplied forms, which check the sizes first. Cairo reports failure
// through the surface's status, not a null pointer; on failure the buffer is released along with
// the surface.
template <typename Bytes>
ImageRef Image::wrapPremultiplied(int width, int height, Bytes pixels, int stride, double scale) {
  auto p = std::make_shared<const Pixels>(width, height, stride, std::move(pixels));
  if (cairo_surface_status(p->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  return std::make_shared<const Image>(Key{}, std::move(p), scale);
}

ImageRef Image::fromPremultiplied(int width, int height, std::vector<uint8_t> pixels, int stride, double scale) {
  if (!premultipliedFits(width, height, pixels.size(), stride, scale)) return nullptr;
  return wrapPremultiplied(width, height, std::move(pixels), stride, scale);
}

ImageRef Image::fromPremultiplied(int width, int height, std::unique_ptr<uint8_t[]> pixels, std::size_t size,
                                  int stride, double scale) {
  if (!pixels || !premultipliedFits(width, height, size, stride, scale)) return nullptr;
  return wrapPremultiplied(width, height, std::move(pixels), stride, scale);
}

// Expects straight alpha in tightly packed rows and copies them into rows of Cairo's stride, so
// the caller keeps its buffer.
ImageRef Image::fromRGBA(int width, int height, std::span<const uint8_t> rgba, double scale) {
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return nullptr;
  if (rgba.size() < std::size_t(width) * std::size_t(height) * 4) return nullptr;
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  std::vector<uint8_t> out(std::size_t(stride) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = rgba.data() + std::size_t(y) * std::size_t(width) * 4;
    auto* dst = reinterpret_cast<uint32_t*>(out.data() + std::size_t(y) * std::size_t(stride));
    for (int x = 0; x < width; ++x, src += 4) {
      const uint32_t a = src[3];
      // Adding 127 rounds to nearest: 3 at alpha 128 is 1.51 and gives 2. The result never exceeds
      // alpha, as premultiplied colour requires; 255 at alpha 128 gives exactly 128.
      auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
      dst[x] = (a << 24) | (pre(src[0]) << 16) | (pre(src[1]) << 8) | pre(src[2]);
    }
  }
  return fromPremultiplied(width, height, std::move(out), stride, scale);
}

// One null frame rejects the whole animation. The result is a new picture sharing the first
// frame's pixels and scale, so drawn as a still it shows that frame.
ImageRef Image::animated(std::vector<ImageRef> frames, std::vector<double> delays) {
  if (frames.empty() || !frames[0]) return nullptr;
  if (std::any_of(frames.begin(), frames.end(), [](const ImageRef& f) { return !f; })) return nullptr;
  // Brings the delays to one per frame: missing ones become 0, surplus ones are dropped.
  delays.resize(frames.size(), 0.0);
  auto first = std::make_shared<Image>(Key{}, frames[0]->pixels_, frames[0]->scale_);
  first->frames_ = std::move(frames);
  first->delays_ = std::move(delays);
  return first;
}

ImageRef Image::fromData(std::span<const uint8_t> bytes, double scale) {
  // The decoder takes its length as an int, so larger input is refused before the cast below.
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX) || scale <= 0) return nullptr;
  int w = 0, h = 0, comp = 0;
  const auto* buf = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = int(bytes.size());
  // Check the declared size before decoding anything.
  if (!stbi_info_from_memory(buf, len, &w, &h, &comp) || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide ||
      int64_t(w) * h > kMaxPixels) {
    return nullptr;
  }
  // GIFs take the other path because the plain load call returns only their first frame.
  const bool gif = bytes.size() >= 6 && std::memcmp(bytes.data(), "GIF8", 4) == 0;
  if (!gif) {
    StbPixels rgba(stbi_load_from_memory(buf, len, &w, &h, &comp, 4));
    // The decoder wrote width and height again, so the limit is checked once more on the values
    // used from here on.
    if (!rgba || w <= 0 || h <= 0 || int64_t(w) * h > kMaxPixels) return nullptr;
    // A camera's picture stands upright as its EXIF orientation says.
    if (const int orientation = jpegExifOrientation(bytes); orientation != 1) {
      const auto upright = orientRgba({rgba.get(), std::size_t(w) * std::size_t(h) * 4}, w, h, orientation);
      return fromRGBA(w, h, upright, scale);
    }
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    // Converting in place needs rows packed exactly as the decoder left them, 4 bytes per pixel
    // with no padding. Otherwise fromRGBA copies row by row.
    if (stride != w * 4) return fromRGBA(w, h, {rgba.get(), std::size_t(w) * std::size_t(h) * 4}, scale);
    // RGBA bytes become premultiplied 0xAARRGGBB words in place: each pixel is read whole first.
    uint8_t* p = rgba.get();
    const std::size_t count = std::size_t(w) * std::size_t(h);
    for (std::size_t i = 0; i < count; ++i, p += 4) {
      const uint32_t a = p[3];
      uint32_t r = p[0], g = p[1], b = p[2];
      // At alpha 255 the formula returns each colour unchanged, so opaque pixels can skip it.
      if (a != 255) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
      }
      const uint32_t word = (a << 24) | (r << 16) | (g << 8) | b;
      // Writes the word in the machine's byte order, as Cairo reads it. Opaque RGBA bytes FF 80 00
      // FF become 0xFFFF8000, stored as 00 80 FF FF on a little-endian machine.
      std::memcpy(p, &word, 4);
    }
    auto pixels = std::make_shared<const Pixels>(w, h, stride, std::move(rgba));
    if (cairo_surface_status(pixels->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
    return std::make_shared<const Image>(Key{}, std::move(pixels), scale);
  }
  // The decoder keeps every frame at the full size at once: count the frames first.
  const auto layout = GifLayout::of(bytes);
  // These limits have to come before the GIF decoder runs, as it allocates for all frames. They
  // depend on GifLayout not counting fewer frames than the decoder makes.
  if (!layout || layout->frames < 1 || layout->frames > kMaxAnimationFrames ||
      gifWorkingPixels(layout->frames, w, h) > kMaxPixels) {
    return nullptr;
  }
  // Declared outside the condition because `buf` may point into it until decoding ends. The patch
  // changes flag bytes only, so `len` still holds.
  std::vector<uint8_t> patched;
  if (!layout->restorePreviousFlags.empty()) {
    patched = withoutRestorePrevious(bytes, *layout);
    buf = patched.data();
  }
  int* delaysMs = nullptr;
  int frames = 0;
  stbi_uc* all = stbi_load_gif_from_memory(buf, len, &delaysMs, &w, &h, &frames, &comp, 4);
  // Either result may be set when decoding fails, so both are released; freeing null does nothing.
  if (!all || frames <= 0) {
    stbi_image_free(all);
    std::free(delaysMs);
    return nullptr;
  }
  std::vector<ImageRef> list;
  std::vector<double> delays;
  const std::size_t frameBytes = std::size_t(w) * std::size_t(h) * 4;
  for (int i = 0; i < frames; ++i) {
    // Frames lie back to back in one block: at 10 by 10 each takes 400 bytes and frame 2 starts at
    // 800. fromRGBA copies, so the block can be freed after the loop.
    list.push_back(fromRGBA(w, h, {all + frameBytes * std::size_t(i), frameBytes}, scale));
    // The decoder gives milliseconds and the picture keeps seconds: 100 becomes 0.1.
    delays.push_back(delaysMs ? delaysMs[i] / 1000.0 : 0.0);
  }
  stbi_image_free(all);
  std::free(delaysMs);
  // Even a single frame keeps its delay (a one-frame GIF plays for that long).
  return animated(std::move(list), std::move(delays));
}

ImageRef Image::fromFile(const std::filesystem::path& path) {
  // Opening at the end makes tellg return the file size; the seek back to 0 must come before the
  // read.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff size = in.tellg();
  // Covers both an empty file and a failed tellg, which returns -1.
  if (size <= 0) return nullptr;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return nullptr;
  return fromData(bytes, scaleOfFileName(path));
}

double Image::scaleOfFileName(const std::filesystem::path& path) {
  const std::string stem = path.stem().string();
  return stem.ends_with("@3x") ? 3 : stem.ends_with("@2x") ? 2 : 1;
}

// Zero for a picture without delays. The 0.0 start keeps the sum in double; an integer start would
// drop the fractions.
double Image::duration() const { return std::accumulate(delays_.begin(), delays_.end(), 0.0); }

Color Image::pixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
  // Finishes any pending drawing to the surface, so the bytes read below are current.
  cairo_surface_flush(pixels_->surface);
  uint32_t v;
  std::memcpy(&v, data() + std::size_t(y) * std::size_t(stride()) + std::size_t(x) * 4, 4);
  const double a = (v >> 24) / 255.0;
  // Without alpha the original colour cannot be recovered, and the division below would be by
  // zero.
  if (a == 0) return Color::clear();
  // Undoes the premultiplication: a stored red of 100 at alpha 128 gives 100 / 128, about 0.78.
  return {((v >> 16) & 0xff) / 255.0 / a, ((v >> 8) & 0xff) / 255.0 / a, (v & 0xff) / 255.0 / a, a};
}

// ---- Cap insets ----------------------------------------------------------------------------------

ImageRef Image::resizable(EdgeInsets caps, ImageResizingMode mode) const {
  // Copies the picture object but shares its pixels, so the original, which others may hold, keeps
  // its own insets.
  auto copy = std::make_shared<Image>(*this);
  copy->capInsets_ = caps;
  copy->mode_ = mode;
  return copy;
}

ImageRef Image::stretchable(double left, double top) const {
  const Size s = size();
  EdgeInsets caps;
  caps.left = std::max(0.0, left);
  caps.top = std::max(0.0, top);
  // Leaves a single point to stretch: a width of 21 with left 10 gives right 10. A left of 0 means
  // no caps on this axis, so the whole width stretches. A left beyond the width gives right 0, and
  // drawImage clamps the left.
  caps.right = left > 0 ? std::max(0.0, s.width - left - 1) : 0;
  caps.bottom = top > 0 ? std::max(0.0, s.height - top - 1) : 0;
  return resizable(caps, ImageResizingMode::Stretch);
}

// ---- Output --------------------------------------------------------------------------------------

std::vector<uint8_t> Image::pngData() const {
  std::vector<uint8_t> out;
  cairo_surface_write_to_png_stream(
      pixels_->surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* v = static_cast<std::vector<uint8_t>*>(closure);
        // Cairo delivers the file in pieces, so each is appended. The vector arrives through the
        // closure because a lambda passed as a C callback cannot capture.
        v->insert(v->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  return out;
}

bool Image::writePNG(const std::filesystem::path& path) const {
  const auto bytes = pngData();
  // Stops before the target is touched, so an existing file stays when there is nothing to write.
  if (bytes.empty()) return false;
  // Whole or not at all: a full disk leaves the previous file, never a truncated picture.
  return AtomicFile::write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---- The application bundle ------------------------------------------------------------------------

namespace {

// Spelled-out ASCII ranges do not depend on the locale. The slash is absent on purpose:
// isAcceptableName handles it.
bool plainChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
         c == '.' || c == '-';
}

bool plainName(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), plainChar); }

}  // namespace

// Accepts a plain name, or one existing "*.bundle" folder followed by a plain name. A second slash
// fails in the rest, a leading slash leaves an empty folder, and ".." is refused anywhere.
bool Image::isAcceptableName(std::string_view name) {
  if (name.empty() || name.find("..") != std::string_view::npos) return false;
  const auto slash = name.find('/');
  if (slash == std::string_view::npos) return plainName(name);
  const std::string_view folder = name.substr(0, slash);
  const std::string_view rest = name.substr(slash + 1);
  if (!plainName(folder) || !folder.ends_with(".bundle") || folder == ".bundle" || !plainName(rest)) return false;
  // Known prefixes: the "*.bundle" folders at the top of the bundle.
  std::error_code ec;
  // With the error code argument, a folder that is missing or unreadable gives false instead of an
  // exception.
  return std::filesystem::is_directory(Bundle::mainBundle().resourcePath() / std::string(folder), ec);
}

std::optional<std::filesystem::path> Image::pathForName(std::string_view name) {
  if (!isAcceptableName(name)) return std::nullopt;
  // The extension belongs to the last part: "X.bundle/arrow" has none.
  const auto slash = name.rfind('/');
  const auto dot = name.rfind('.');
  std::string base(name);
  std::string ext;
  // The dot counts only after the last slash, so the one in ".bundle" is not taken for an
  // extension.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    base = std::string(name.substr(0, dot));
    ext = std::string(name.substr(dot + 1));
  }
  // The double-size file is the one looked for: "arrow" becomes "arrow@2x" with "png", and
  // "X.bundle/arrow.jpg" becomes "X.bundle/arrow@2x" with "jpg". A name that already has the
  // suffix is left as it is.
  if (base.find("@2x") == std::string::npos) base += "@2x";
  if (ext.empty()) ext = "png";
  return Bundle::mainBundle().pathForResource(base, ext);
}

// The cache is asked only for paths that pathForName has found; a refused name ends here with
// null.
ImageRef Image::named(std::string_view name) {
  auto path = pathForName(name);
  if (!path) return nullptr;
  return ImageCache::shared().pictureOfFile(*path);
}

}  // namespace platform::graphics
