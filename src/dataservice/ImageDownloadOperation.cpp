/*
 * Runs one download worker over the shared ImageDownloadQueue. main() takes an item, announces it,
 * has load() fill in its result and hands it back, until the worker is cancelled or runs out of
 * work. load() decides between the stored file and download(), which registers its fetch with the
 * queue while it runs. File dates carry state between requests: the headers file tells the age,
 * the picture its last use.
 */
#include "dataservice/ImageDownloadOperation.h"

#include <chrono>
#include <filesystem>

#include "dataservice/DataCenterDebugLog.h"
#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageDownloadQueue.h"
#include "dataservice/ImageFakeDownloadCache.h"
#include "dataservice/ImageFetch.h"
#include "dataservice/ImageFileManager.h"
#include "platform/Log.h"
#include "platform/graphics/Image.h"

namespace fs = std::filesystem;

namespace {

void touch(const std::string& path) {
  std::error_code ec;
  fs::last_write_time(path, fs::file_time_type::clock::now(), ec);  // no file: nothing to mark
}

// The age of the stored copy: since its headers file was last written, which happens when the
// picture is downloaded and when a 304 renews it (the picture's own date marks its last use).
// A picture without headers counts as old.
bool olderThan(const std::string& picturePath, int32_t seconds) {
  std::error_code ec;
  const auto written = fs::last_write_time(fs::path(picturePath).replace_extension("cachedheaders"), ec);
  if (ec) return true;
  const auto age = std::chrono::duration_cast<std::chrono::seconds>(fs::file_time_type::clock::now() - written);
  return age.count() >= seconds;
}

}  // namespace

// Cancellation is tested only between items, so an item already taken still reaches
// imageOperationDidFinished.
void ImageDownloadOperation::main() {
  int idle = 0;
  while (!isCancelled()) {
    ImageDownloadOperationItemRef item = queue_->peakNextWaitingItem();
    if (!item) {
      if (!queue_->waitForWorkOrEnd(*this, idle)) {
        // Leaving this way has already been counted by the queue; the flag stops the completion
        // from counting the worker out twice.
        leftPool_ = true;
        return;
      }
      continue;
    }
    idle = 0;
    platform::Notification started;
    started.name = kImageDowdloadDidStarted;
    started.sender = this;
    started.userInfo[kImageDownloadItemKey] = std::shared_ptr<const ImageDownloadOperationItem>(item);
    queue_->postOnMainAndWait(*this, std::move(started));
    load(*item);
    // The path is copied first because the item is handed over on the next line and no longer
    // belongs to this worker.
    const std::string path = item->imagePath;
    queue_->imageOperationDidFinished(item);
    touch(path);
  }
}

void ImageDownloadOperation::leavePoolIfStillCounted() {
  if (!leftPool_) queue_->leaveWithoutWork();
  leftPool_ = true;
}

void ImageDownloadOperation::load(ImageDownloadOperationItem& item) {
  ImageFakeDownloadCache& cache = queue_->cache();
  const auto path = cache.pathToStoreCachedImage(item.imageUrl);
  item.imagePath = path.value_or("");
  std::error_code ec;
  const bool existed = path && fs::is_regular_file(*path, ec);
  bool stale = false;
  if (existed) {
    // An interval of 0 skips the age test, so an existing file is then used without a download.
    stale = item.expireIntervalForLocalImage != 0 && olderThan(*path, item.expireIntervalForLocalImage);
    touch(*path);
  }
  platform::graphics::ImageRef fresh;
  if (path && (!existed || stale)) download(item, existed, fresh);

  // The disk decides, not the download result: if revalidation fails but the old file is still
  // there, hasError is cleared and that copy is served.
  if (path && fs::is_regular_file(*path, ec)) {
    item.hasError = false;
    if (item.hasUpdateSinceLastLocal || item.shouldLoadImageIfNoUpdated) {
      // A picture the fetch already decoded is reused, which saves reading the file again.
      item.image = fresh ? fresh : platform::graphics::Image::fromFile(*path);
      if (!item.image) {
        // A damaged file is no picture: dropped, so the next request downloads it again.
        item.hasError = true;
        ImageFileManager::removeImageAndHeaders(*path);
      }
    }
  } else {
    item.hasError = true;
    item.image = nullptr;
  }
  // Applies to stored and fresh pictures alike; both sides must be at most 1, so a 1 by 20 picture
  // passes.
  if (item.image && item.image->size().width <= 1 && item.image->size().height <= 1) {
    ImageFileManager::cleanLocalImageDataWithPath(path);
    platform::Log::warn("Invalid image content for %s", redactedUrl(item.imageUrl).c_str());
  }
}

void ImageDownloadOperation::download(ImageDownloadOperationItem& item, bool existed,
                                      platform::graphics::ImageRef& fresh) {
  ImageFetch fetch(queue_->cache(), item.imageUrl, queue_->settings().fetch);
  // When the queue refuses, the fetch never runs and endFetch is not called; once accepted,
  // endFetch comes before the local fetch object goes away.
  if (!queue_->beginFetch(*this, fetch)) {
    item.hasError = true;
    return;
  }
  const ImageFetch::Result result = fetch.run();
  queue_->endFetch(fetch);
  item.hasError = result.outcome == ImageFetch::Outcome::kFailed;
  if (item.hasError) return;
  // A revalidated file counts as updated only if new content was stored; otherwise load() decodes
  // it only when shouldLoadImageIfNoUpdated is set.
  item.hasUpdateSinceLastLocal = !existed || result.outcome == ImageFetch::Outcome::kStored;
  fresh = result.image;
}
