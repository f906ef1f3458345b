/*
 * Hands out decoded pictures by file path, kept in a list ordered by use, a map from path to list
 * entry and a running total of pixel bytes, all guarded by one mutex. A request compares the
 * file's stamp with the kept entry's and, when they differ, reads and perhaps decodes the file
 * with the mutex released. The path is then looked up afresh under the lock, since an iterator
 * found earlier may be gone by then. List, map and total must change together, which keepLocked,
 * forgetLocked and clear see to.
 */
#include "platform/graphics/ImageCache.h"

#include <fstream>
#include <memory>
#include <system_error>
#include <utility>

namespace platform::graphics {

namespace {

// An animated picture counts as the sum of its frames; its own pixels are the first frame's, so
// adding them too would count them twice. Ten frames of 100 rows at 400 bytes make 400,000 bytes.
std::size_t PixelBytes(const Image& picture) {
  const auto bytesOf = [](const Image& p) { return std::size_t(p.stride()) * std::size_t(p.pixelHeight()); };
  if (picture.frames().empty()) return bytesOf(picture);
  std::size_t sum = 0;
  for (const ImageRef& frame : picture.frames()) sum += bytesOf(*frame);
  return sum;
}

// The whole file; false when it cannot be read or is empty.
bool readFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  if (size <= 0) return false;
  bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

}  // namespace

ImageRef ImageCache::pictureOfFile(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::directory_entry file(path, error);  // one stat for both stamps
  if (error || !file.is_regular_file(error)) return nullptr;
  // Taken before the file is read: if the file is rewritten in between, the kept stamp is the
  // older one and the next request reads it again.
  Stamp stamp{file.file_size(error), file.last_write_time(error)};
  if (error) return nullptr;
  std::string key = path.string();
  ImageRef previous;
  Bytes previousBytes;
  {
    MutexLock lock(mutex_);
    if (const auto found = byPath_.find(key); found != byPath_.end()) {
      if (found->second->stamp == stamp) {
        // Splicing moves the node without invalidating iterators, so the map needs no update.
        entries_.splice(entries_.begin(), entries_, found->second);
        return found->second->picture;
      }
      previous = found->second->picture;
      previousBytes = found->second->encoded;
    }
  }
  // Read and decoded without the lock: another thread may do the same meanwhile; the later of
  // the two is the one kept.
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  if (!readFile(path, *bytes)) {
    MutexLock lock(mutex_);
    if (const auto found = byPath_.find(key); found != byPath_.end()) forgetLocked(found->second);
    return nullptr;
  }
  if (previousBytes && *previousBytes == *bytes) {
    // The same bytes stamped anew: the picture kept is still the file's.
    MutexLock lock(mutex_);
    // While the lock was released another thread may have replaced or dropped the entry; only an
    // entry that still holds this picture may take the new stamp.
    if (const auto found = byPath_.find(key); found != byPath_.end() && found->second->picture == previous) {
      found->second->stamp = stamp;
      entries_.splice(entries_.begin(), entries_, found->second);
    }
    return previous;
  }
  ImageRef picture = Image::fromData(*bytes, Image::scaleOfFileName(path));
  if (!picture) {
    MutexLock lock(mutex_);
    if (const auto found = byPath_.find(key); found != byPath_.end()) forgetLocked(found->second);
    return nullptr;
  }
  const std::size_t pixelBytes = PixelBytes(*picture);
  // With a bound of 16 MiB the limit is 4 MiB: 1024 rows of 4096 bytes are just kept.
  if (pixelBytes <= byteBound_ / 4) {
    Bytes encoded;
    // The encoded bytes are not counted in bytes_, so this limit keeps them from outweighing the
    // pixels that are.
    if (bytes->size() <= pixelBytes) encoded = std::move(bytes);
    MutexLock lock(mutex_);
    keepLocked(std::move(key), stamp, picture, pixelBytes, std::move(encoded));
  } else {
    MutexLock lock(mutex_);
    // The entry of the file's former contents goes, as it no longer matches the file.
    if (const auto found = byPath_.find(key); found != byPath_.end()) forgetLocked(found->second);
  }
  return picture;
}

void ImageCache::keepLocked(std::string path, Stamp stamp, ImageRef picture, std::size_t bytes, Bytes encoded) {
  if (const auto found = byPath_.find(path); found != byPath_.end()) forgetLocked(found->second);
  entries_.push_front(Entry{path, stamp, std::move(picture), bytes, std::move(encoded)});
  byPath_.emplace(std::move(path), entries_.begin());
  bytes_ += bytes;
  while (bytes_ > byteBound_ && !entries_.empty()) forgetLocked(std::prev(entries_.end()));
}

// The map entry goes first because its key is read from the list node, which the last line
// destroys.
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
  // The static's initializer runs once even when several threads arrive together, and no
  // destructor is registered for the raw storage.
  static ImageCache* const cache = std::construct_at(reinterpret_cast<ImageCache*>(storage), std::size_t{16} << 20);
  return *cache;
}

}  // namespace platform::graphics
