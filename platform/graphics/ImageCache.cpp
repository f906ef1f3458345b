#include "platform/graphics/ImageCache.h"

#include <memory>
#include <system_error>
#include <utility>

namespace platform::graphics {

namespace {

std::size_t PixelBytes(const Image& picture) {
  const auto bytesOf = [](const Image& p) { return std::size_t(p.stride()) * std::size_t(p.pixelHeight()); };
  if (picture.frames().empty()) return bytesOf(picture);
  std::size_t sum = 0;
  for (const ImageRef& frame : picture.frames()) sum += bytesOf(*frame);
  return sum;
}

}  // namespace

ImageRef ImageCache::pictureOfFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::directory_entry file(path, error);  // one stat for both stamps
  if (error || !file.is_regular_file(error)) return nullptr;
  Stamp stamp{file.file_size(error), file.last_write_time(error)};
  if (error) return nullptr;
  std::string key = path.string();
  {
    MutexLock lock(mutex_);
    if (const auto found = byPath_.find(key); found != byPath_.end()) {
      if (found->second->stamp == stamp) {
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->picture;
      }
      forgetLocked(found->second);
    }
  }
  // Decoded without the lock: another thread may decode the same file meanwhile; the later
  // of the two is the one kept.
  ImageRef picture = Image::fromFile(path);
  if (!picture) return nullptr;
  const std::size_t bytes = PixelBytes(*picture);
  if (bytes <= byteBound_ / 4) {
    MutexLock lock(mutex_);
    keepLocked(std::move(key), stamp, picture, bytes);
  }
  return picture;
}

void ImageCache::keepLocked(std::string path, Stamp stamp, ImageRef picture, std::size_t bytes) {
  if (const auto found = byPath_.find(path); found != byPath_.end()) forgetLocked(found->second);
  entries_.push_front(Entry{path, stamp, std::move(picture), bytes});
  byPath_.emplace(std::move(path), entries_.begin());
  bytes_ += bytes;
  while (bytes_ > byteBound_ && !entries_.empty()) forgetLocked(std::prev(entries_.end()));
}

void ImageCache::forgetLocked(Entries::iterator entry) {
  bytes_ -= entry->bytes;
  byPath_.erase(entry->path);
  entries_.erase(entry);
}

std::size_t ImageCache::bytesHeld() const {
  MutexLock lock(mutex_);
  return bytes_;
}

std::size_t ImageCache::picturesHeld() const {
  MutexLock lock(mutex_);
  return entries_.size();
}

void ImageCache::clear() {
  MutexLock lock(mutex_);
  entries_.clear();
  byPath_.clear();
  bytes_ = 0;
}

ImageCache& ImageCache::shared() {
  // Made on first use and never destroyed: a picture may be asked for while the process exits.
  alignas(ImageCache) static unsigned char storage[sizeof(ImageCache)];
  static ImageCache* const cache = std::construct_at(reinterpret_cast<ImageCache*>(storage), std::size_t{16} << 20);
  return *cache;
}

}  // namespace platform::graphics
