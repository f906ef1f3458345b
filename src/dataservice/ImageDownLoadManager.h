#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/ImageDownloadOperationItem.h"
#include "dataservice/ImageDownloadQueue.h"

class ImageFakeDownloadCache;
namespace platform {
class OperationQueue;
}

// Posted on the main thread for every request a worker finished; the manager is the sender.
// User info: "errorCode" (int: -1 when the item has an error, else 0) and "opitem"
// (std::shared_ptr<const ImageDownloadOperationItem>).
inline constexpr const char* kImageDownloadNotification = "ImageDownloadNotification";
// Posted on the main thread when a worker took an item; the worker operation is the sender;
// user info "opitem". The worker waits until it was delivered.
inline constexpr const char* kImageDowdloadDidStarted = "ImageDowdloadDidStarted";
inline constexpr const char* kImageDownloadErrorCodeKey = "errorCode";
inline constexpr const char* kImageDownloadItemKey = "opitem";

// The scheduler of every remote picture: requesters queue URLs (urgent ones at the head, a URL
// never twice at once), a self-sizing pool of at most 9 workers downloads them one at a time
// each into the disk cache (ImageFakeDownloadCache), and each finished request is announced on
// the main thread by kImageDownloadNotification, which views match by URL. A cached file is used
// without network traffic until it is older than the requester's expiry interval; then it is
// revalidated with a conditional request.
//
// Threads: requesters call from the main thread (any thread is safe). Workers run on the
// manager's operation queue and end by themselves after about 9 s without work. Destruction
// cancels the workers and the running downloads and joins them; it never waits for the main
// thread, so it may run on the main thread while a worker waits for its start notification.
class ImageDownLoadManager {
 public:
  using Settings = ImageDownloadQueue::Settings;

  // The shared scheduler over the shared disk cache.
  static ImageDownLoadManager& shareImageDownLoadManager();
  // Whether the shared scheduler is already gone at exit: a view a later static destructor
  // tears down then has nothing to cancel.
  static bool sharedManagerIsGone();

  explicit ImageDownLoadManager(ImageFakeDownloadCache& cache, Settings settings = {});
  ~ImageDownLoadManager();
  ImageDownLoadManager(const ImageDownLoadManager&) = delete;
  ImageDownLoadManager& operator=(const ImageDownLoadManager&) = delete;

  // Queues one URL (see ImageDownloadQueue::addUrl), then grows the pool. An empty URL is not queued.
  void addToWaitQueueWithUrl(const std::string& url, const std::any& userData, const void* owner, bool immediately,
                             bool needsCache);
  // Urgent: the URLs end at the head in the list's own order; else appended in order.
  void addToWaitQueueWithUrlArray(const std::vector<std::string>& urls, const std::any& userData, const void* owner,
                                  bool immediately, bool needsCache);
  // Queues a prepared item in place of a waiting item of its URL, then grows the pool.
  void addToWaitQueueWithOperationItem(ImageDownloadOperationItemRef item);
  // Withdraws the owner's waiting items; downloads in progress go on.
  void cancelDownloadWithOwner(const void* owner);
  // Cancels every worker and empties the waiting list.
  void cancelAllDownload();
  // Holds the waiting items back (pauses are counted; downloads already running go on); the
  // last resume lets the workers take them again.
  void pauseDownloads();
  void resumeDownloads();

  bool isImageInLoadingQueue(const std::string& url);
  ImageDownloadOperationItemRef waitingOperationItem(const std::string& url);
  bool isImageInWaitingQueue(const std::string& url);
  // The waiting URLs in the order they will be taken.
  std::vector<std::string> waitingUrls();
  // Workers alive now (working or waiting for work).
  int workerCount();

 private:
  void ensureEnoughOperations();

  std::shared_ptr<ImageDownloadQueue> queue_;
  std::unique_ptr<platform::OperationQueue> loadImagesOperationQueue_;
};
