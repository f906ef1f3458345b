#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

struct _cairo_surface;

namespace platform::graphics {

class Image;
// Pictures are shared, immutable values.
using ImageRef = std::shared_ptr<const Image>;

enum class ImageResizingMode { Tile, Stretch };

// A picture: pixels with a scale (a "@2x" picture has 2 pixels per point), optional cap insets
// (drawn as nine slices when stretched), and for animated GIFs the frames with their delays.
// Immutable once made, so any thread may make and read one (decoding off the main thread is
// fine); drawing happens on the main thread.
class Image {
 public:
  // ---- Making ------------------------------------------------------------------------------
  // Premultiplied 32-bit pixels 0xAARRGGBB in native byte order, rows `stride` bytes apart.
  static ImageRef fromPremultiplied(int width, int height, std::vector<uint8_t> pixels, int stride, double scale);
  // The same from `size` bytes that the caller filled whole, so they were never zeroed first (a
  // video view makes a picture for every frame).
  static ImageRef fromPremultiplied(int width, int height, std::unique_ptr<uint8_t[]> pixels, std::size_t size,
                                    int stride, double scale);
  // Straight (not premultiplied) RGBA bytes, rows packed.
  static ImageRef fromRGBA(int width, int height, std::span<const uint8_t> rgba, double scale);
  // PNG, JPEG or GIF bytes (an animated GIF keeps every frame); null when they do not decode or
  // the picture is larger than kMaxPixels (a GIF: all its frames together, see below).
  static ImageRef fromData(std::span<const uint8_t> bytes, double scale = 1);
  // A file; the scale is 2 (3) when the file's base name ends in "@2x" ("@3x").
  static ImageRef fromFile(const std::filesystem::path& path);
  // The scale fromFile gives a file of this name.
  static double scaleOfFileName(const std::filesystem::path& path);
  // An animated image from its frames (the first frame is the picture itself).
  static ImageRef animated(std::vector<ImageRef> frames, std::vector<double> delays);

  // ---- The application bundle --------------------------------------------------------------
  // The picture of the bundle for a name: the extension is the text after the last "." of the
  // name's last part ("png" when there is none), "@2x" is added to the rest unless it holds it,
  // and a known "<Folder>.bundle/" prefix picks that folder. Shared: the file is decoded once
  // and its picture kept (ImageCache::shared) until the file changes or others push it
  // out.
  // A name that isAcceptableName() refuses gives null without touching the file system.
  static ImageRef named(std::string_view name);
  static std::optional<std::filesystem::path> pathForName(std::string_view name);
  // Letters, digits, '_', '@', '.', '-' only, after at most one prefix naming a "*.bundle"
  // folder at the top of the bundle; no "..", no absolute path. Names built from server data
  // go through this too, so no outside text reaches a file outside the bundle.
  static bool isAcceptableName(std::string_view name);

  // ---- Reading -----------------------------------------------------------------------------
  Size size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
  Size pixelSize() const { return {double(pixelWidth()), double(pixelHeight())}; }
  int pixelWidth() const;
  int pixelHeight() const;
  double scale() const { return scale_; }
  // The colour of a pixel (straight alpha); clear outside the picture.
  Color pixelAt(int x, int y) const;
  const uint8_t* data() const;
  int stride() const;

  // GIF and animated pictures: every frame (the first is this picture's pixels) and its delay
  // in seconds as the file states it; other pictures have no frames.
  const std::vector<ImageRef>& frames() const { return frames_; }
  const std::vector<double>& frameDelays() const { return delays_; }
  double duration() const;
  bool isAnimated() const { return frames_.size() > 1; }

  // ---- Cap insets --------------------------------------------------------------------------
  // The same pixels with cap insets in points: the corners keep their size, the edges stretch
  // (or tile) along one axis and the middle along both.
  ImageRef resizable(EdgeInsets capInsets, ImageResizingMode mode = ImageResizingMode::Tile) const;
  // The older form: left and top caps; right = width − left − 1, bottom = height − top − 1, so a
  // one-point middle stretches. A zero cap leaves that axis to stretch whole.
  ImageRef stretchable(double leftCapWidth, double topCapHeight) const;
  const std::optional<EdgeInsets>& capInsets() const { return capInsets_; }
  ImageResizingMode resizingMode() const { return mode_; }

  // ---- Output ------------------------------------------------------------------------------
  std::vector<uint8_t> pngData() const;
  bool writePNG(const std::filesystem::path& path) const;

  // The pixels as a Cairo surface (the kit's drawing).
  ::_cairo_surface* surface() const;

  // Pictures larger than this many pixels are refused (a hostile file cannot exhaust memory).
  static constexpr int64_t kMaxPixels = 8192LL * 8192;
  // Cairo draws nothing wider or taller than this: a larger side is refused before decoding.
  static constexpr int kMaxSide = 32767;
  // An animated GIF is decoded whole: every frame at the full size at once, besides three
  // working screens of the decoder's own, and each frame is then copied into a picture of its
  // own. So (2 × frames + 3) screens must stay within kMaxPixels, checked before decoding, and
  // there are at most this many frames (1000 play for over a minute at 15 per second).
  static constexpr int kMaxAnimationFrames = 1000;
  static constexpr int64_t gifWorkingPixels(int64_t frames, int64_t width, int64_t height) {
    return (2 * frames + 3) * width * height;
  }

  struct Pixels;
  struct Key {
   private:
    friend class Image;
    Key() = default;
  };
  Image(Key, std::shared_ptr<const Pixels> pixels, double scale);

 private:
  template <typename Bytes>
  static ImageRef wrapPremultiplied(int width, int height, Bytes pixels, int stride, double scale);

  std::shared_ptr<const Pixels> pixels_;
  double scale_ = 1;
  std::optional<EdgeInsets> capInsets_;
  ImageResizingMode mode_ = ImageResizingMode::Tile;
  std::vector<ImageRef> frames_;
  std::vector<double> delays_;
};

}  // namespace platform::graphics
