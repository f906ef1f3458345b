/*
 * Measures and empties the reply and picture folders. sizeInBytes() adds up two folder walks that
 * take file errors as codes instead of exceptions, and clear() works with picture downloads
 * paused.
 */
#include "dataservice/ApplicationCaches.h"

#include <filesystem>

#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageFakeDownloadCache.h"
#include "dataservice/ResponseCache.h"

namespace fs = std::filesystem;

ApplicationCaches ApplicationCaches::shared() {
  return ApplicationCaches(ResponseCache::sharedCache(), ImageFakeDownloadCache::sharedCache(),
                           ImageDownLoadManager::shareImageDownLoadManager());
}

int64_t ApplicationCaches::folderBytes(const std::string& folder) {
  int64_t total = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  // An error in the walk ends it with the bytes counted so far, so a missing folder gives 0;
  // fileEc is separate so that one unreadable file doesn't stop the count.
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc)) continue;
    const auto size = it->file_size(fileEc);
    if (!fileEc) total += static_cast<int64_t>(size);
  }
  return total;
}

int64_t ApplicationCaches::sizeInBytes() const {
  return folderBytes(replies_.rootFolder()) + folderBytes(pictures_.storagePath());
}

void ApplicationCaches::clear() {
  // Pictures first taken after the pause wait until the folder is there again.
  struct PausedDownloads {
    ImageDownLoadManager& scheduler;
    explicit PausedDownloads(ImageDownLoadManager& s) : scheduler(s) { scheduler.pauseDownloads(); }
    ~PausedDownloads() { scheduler.resumeDownloads(); }
    PausedDownloads(const PausedDownloads&) = delete;
    PausedDownloads& operator=(const PausedDownloads&) = delete;
  } paused(scheduler_);
  // The paused guard resumes the downloads when clear() leaves, after the folder is rebuilt, even
  // if a step throws.
  replies_.removeAllStoredReplies();
  (void)pictures_.clearCache();
  pictures_.rebuildStoragePath();
}
