/*
 * Maps URLs to files of the shared picture cache and trims its folder when it grows too large.
 * Paths and folder scans come from ImageFakeDownloadCache, while single pictures are deleted here
 * together with their headers files. The removeCacheWithUrl methods and cleanCache queue their
 * work and may return before it is done; checkStorageImageDataSize works on the calling thread.
 */
#include "dataservice/ImageFileManager.h"

#include <algorithm>
#include <cctype>

#include "dataservice/ImageFakeDownloadCache.h"
#include "platform/DispatchQueue.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxImageCount = 1000;
constexpr int64_t kMaxDataSize = 104857599;  // more than this: 100 MiB or more
constexpr double kShareRemoved = 0.6;

bool isPlainSuffix(const std::string& suffix) {
  return !suffix.empty() && std::all_of(suffix.begin(), suffix.end(), [](unsigned char c) { return std::isalnum(c); });
}

}  // namespace

// Nothing when the date or size cannot be read, for instance because the file was deleted after it
// was listed.
std::optional<ImageFileItem> ImageFileItem::ImageFileItemWithPath(const std::string& path) {
  std::error_code ec;
  ImageFileItem item;
  item.modificationDate = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  const auto size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  item.fileSize = static_cast<int64_t>(size);
  item.imagePath = path;
  return item;
}

std::string ImageFileManager::imageStorageFilePath() {
  auto& cache = ImageFakeDownloadCache::sharedCache();
  std::error_code ec;
  const std::string folder = cache.storagePath();
  if (!fs::is_directory(folder, ec)) cache.rebuildStoragePath();
  // Asked again, since a rebuild may have moved the folder along with the sandbox.
  return cache.storagePath();
}

std::optional<std::string> ImageFileManager::getImageStoragePathWithUrl(const std::string& url) {
  return ImageFakeDownloadCache::sharedCache().pathToStoreCachedImage(url);
}

std::optional<std::string> ImageFileManager::getImageStoragePathWithUrl(const std::string& url,
                                                                        const std::string& suffix) {
  // The suffix becomes part of a file name: letters and digits only.
  if (!isPlainSuffix(suffix)) return std::nullopt;
  auto path = getImageStoragePathWithUrl(url);
  if (!path) return std::nullopt;
  // replace_extension adds the dot itself: "KEY.jpg" with "png" becomes "KEY.png".
  return fs::path(*path).replace_extension(suffix).string();
}

// Tells that the picture file exists, not that it is fresh; without a headers file the cache still
// treats the URL as not stored.
bool ImageFileManager::fileExistsForResourceAtURL(const std::string& url) {
  const auto path = getImageStoragePathWithUrl(url);
  std::error_code ec;
  return path && fs::exists(*path, ec);
}

bool ImageFileManager::fileExistsForResourceAtURL(const std::string& url, const std::string& suffix) {
  const auto path = getImageStoragePathWithUrl(url, suffix);
  std::error_code ec;
  return path && fs::exists(*path, ec);
}

void ImageFileManager::removeCacheWithUrl(const std::string& url) {
  cleanLocalImageDataWithPath(getImageStoragePathWithUrl(url));
}

void ImageFileManager::removeCacheWithUrl(const std::string& url, const std::string& suffix) {
  cleanLocalImageDataWithPath(getImageStoragePathWithUrl(url, suffix));
}

// A headers file left behind would add to cachedDataSize yet never be picked by the clean-up by
// date, which lists pictures. The extension has to match the cache's own. A file already gone is
// no error for fs::remove.
void ImageFileManager::removeImageAndHeaders(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
  fs::remove(fs::path(path).replace_extension("cachedheaders"), ec);
}

void ImageFileManager::cleanLocalImageDataWithPath(const std::optional<std::string>& path) {
  // An absent path comes from text that is no URL or from a refused suffix; there is nothing to
  // delete then.
  if (!path || path->empty()) return;
  // The task holds its own copy of the path, as the caller's string may be gone when it runs.
  platform::DispatchQueue::global().async([p = *path] { removeImageAndHeaders(p); });
}

void ImageFileManager::rebuildRootStoragePath() { ImageFakeDownloadCache::sharedCache().rebuildStoragePath(); }

int64_t ImageFileManager::getCacheSize() { return ImageFakeDownloadCache::sharedCache().cachedDataSize(); }

void ImageFileManager::cleanCache() {
  platform::DispatchQueue::global().async([] {
    ImageFakeDownloadCache::sharedCache().clearCache();
    // Creates the folder again if it is missing after the clearing.
    imageStorageFilePath();
  });
}

int64_t ImageFileManager::checkStorageImageDataSize() {
  auto& cache = ImageFakeDownloadCache::sharedCache();
  // Either limit is enough: 1000 small pictures trigger a clean-up, and so do 20 files of 6 MiB.
  // The count comes first, so a folder that reaches it skips the size walk.
  if (cache.cachedImageCount() >= kMaxImageCount || cache.cachedDataSize() > kMaxDataSize) {
    return cleanUpImageDataByDate();
  }
  return 0;
}

int64_t ImageFileManager::cleanUpImageDataByDate() {
  std::vector<ImageFileItem> items;
  for (const auto& path : ImageFakeDownloadCache::sharedCache().allCachedImages()) {
    if (auto item = ImageFileItem::ImageFileItemWithPath(path)) items.push_back(std::move(*item));
  }
  // Oldest first. renewExpiry sets a picture's date to now, so one the server has just confirmed
  // ranks as new.
  std::stable_sort(items.begin(), items.end(), [](const ImageFileItem& a, const ImageFileItem& b) {
    return a.modificationDate < b.modificationDate;
  });
  // Rounded down: 1000 pictures give 600, 7 give 4, and a single one gives 0, so a lone picture
  // stays even above the size limit.
  const auto n = static_cast<size_t>(static_cast<double>(items.size()) * kShareRemoved);
  int64_t removed = 0;
  // Removed here rather than queued, so the caller's answer matches what is gone.
  for (size_t i = 0; i < n; ++i) {
    removeImageAndHeaders(items[i].imagePath);
    // Counts picture bytes; the headers files deleted along with them are not in the sum, though
    // cachedDataSize includes them.
    removed += items[i].fileSize;
  }
  return removed;
}
