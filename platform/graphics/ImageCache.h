#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Mutex.h"
#include "platform/graphics/Image.h"

namespace platform::graphics {

// Decoded pictures shared by the file they came from: a screen that shows one picture many
// times (a gift's stars, a list's icons) reads and decodes its file once. Bounded by the bytes
// of the pixels held; the picture asked for least recently goes first, and a picture larger
// than a quarter of the bound is decoded for its caller but not kept. A file whose stamp
// (size or modification time) is unchanged is not read again; a file stamped anew is read and
// decoded anew only when its bytes changed (a download cache rewrites a page's picture with
// the same bytes each time it shows it). Pictures are immutable, so one kept picture goes to
// every caller, on any thread.
class ImageCache {
 public:
  explicit ImageCache(std::size_t byteBound) : byteBound_(byteBound) {}
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  // The picture of a file (see Image::fromFile); null when it does not decode.
  ImageRef pictureOfFile(const std::filesystem::path& path) EXCLUDES(mutex_);

  [[nodiscard]] std::size_t bytesHeld() const EXCLUDES(mutex_);
  [[nodiscard]] std::size_t picturesHeld() const EXCLUDES(mutex_);
  void clear() EXCLUDES(mutex_);

  // The process's pictures of files, 16 MiB of pixels: the bundle's (Image::named) and the
  // stored downloads that screens show again and again (a banner's pages).
  static ImageCache& shared();

 private:
  struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified{};
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
  struct Entry {
    std::string path;
    Stamp stamp;
    ImageRef picture;
    std::size_t bytes = 0;  // of the pixels
    Bytes encoded;          // the file's bytes, kept when no larger than the pixels
  };
  using Entries = std::list<Entry>;  // most recently asked for first

  void keepLocked(std::string path, Stamp stamp, ImageRef picture, std::size_t bytes, Bytes encoded) REQUIRES(mutex_);
  void forgetLocked(Entries::iterator entry) REQUIRES(mutex_);

  const std::size_t byteBound_;
  mutable Mutex mutex_;
  Entries entries_ GUARDED_BY(mutex_);
  std::unordered_map<std::string, Entries::iterator> byPath_ GUARDED_BY(mutex_);
  std::size_t bytes_ GUARDED_BY(mutex_) = 0;
};

}  // namespace platform::graphics
