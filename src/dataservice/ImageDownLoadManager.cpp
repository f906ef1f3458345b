#include "dataservice/ImageDownLoadManager.h"

#include <atomic>

#include "dataservice/ImageDownloadOperation.h"
#include "dataservice/ImageFakeDownloadCache.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/RunLoop.h"

namespace {
// Set at exit just before the shared manager goes; constant-initialised, so it outlives every
// object a later static destructor may still tear down.
std::atomic<bool> sharedManagerGone{false};
}  // namespace

ImageDownLoadManager& ImageDownLoadManager::shareImageDownLoadManager() {
  // What the workers reach is made first, so it goes after the manager at exit.
  platform::RunLoop::main();
  platform::NotificationCenter::defaultCenter();
  static ImageDownLoadManager instance(ImageFakeDownloadCache::sharedCache());
  // Made after the manager, so destroyed before it.
  static const struct MarkGoneAtExit {
    MarkGoneAtExit() = default;
    MarkGoneAtExit(const MarkGoneAtExit&) = delete;
    MarkGoneAtExit& operator=(const MarkGoneAtExit&) = delete;
    ~MarkGoneAtExit() { sharedManagerGone = true; }
  } markGone;
  return instance;
}

bool ImageDownLoadManager::sharedManagerIsGone() { return sharedManagerGone; }

ImageDownLoadManager::ImageDownLoadManager(ImageFakeDownloadCache& cache, Settings settings)
    : queue_(std::make_shared<ImageDownloadQueue>(cache, settings, this)),
      loadImagesOperationQueue_(std::make_unique<platform::OperationQueue>()) {}

ImageDownLoadManager::~ImageDownLoadManager() {
  // Workers waiting for the main thread or a server see the cancellation at once; the queue's
  // destruction then joins them without the main thread's help.
  loadImagesOperationQueue_->cancelAllOperations();
  queue_->cancelAll(true);
  loadImagesOperationQueue_.reset();
}

void ImageDownLoadManager::addToWaitQueueWithUrl(const std::string& url, const std::any& userData, const void* owner,
                                                 bool immediately, bool needsCache) {
  if (url.empty()) return;
  // A URL being downloaded is answered by that download's notification: nothing to grow.
  if (queue_->addUrl(url, userData, owner, immediately, needsCache)) ensureEnoughOperations();
}

void ImageDownLoadManager::addToWaitQueueWithUrlArray(const std::vector<std::string>& urls, const std::any& userData,
                                                      const void* owner, bool immediately, bool needsCache) {
  if (immediately) {
    for (auto it = urls.rbegin(); it != urls.rend(); ++it)
      addToWaitQueueWithUrl(*it, userData, owner, true, needsCache);
  } else {
    for (const auto& url : urls) addToWaitQueueWithUrl(url, userData, owner, false, needsCache);
  }
}

void ImageDownLoadManager::addToWaitQueueWithOperationItem(ImageDownloadOperationItemRef item) {
  if (!item || item->imageUrl.empty()) return;
  if (queue_->addItem(std::move(item))) ensureEnoughOperations();
}

void ImageDownLoadManager::cancelDownloadWithOwner(const void* owner) { queue_->removeWaitingItemsOf(owner); }

void ImageDownLoadManager::cancelAllDownload() {
  loadImagesOperationQueue_->cancelAllOperations();
  queue_->cancelAll(false);
}

void ImageDownLoadManager::pauseDownloads() { queue_->pause(); }

void ImageDownLoadManager::resumeDownloads() {
  queue_->resume();
  // Idle workers may have ended meanwhile: the pool grows again as for new items.
  if (queue_->isPaused()) return;
  for (size_t i = queue_->waitingUrls().size(); i > 0; --i) ensureEnoughOperations();
}

bool ImageDownLoadManager::isImageInLoadingQueue(const std::string& url) { return queue_->isLoading(url); }

ImageDownloadOperationItemRef ImageDownLoadManager::waitingOperationItem(const std::string& url) {
  return queue_->waitingItem(url);
}

bool ImageDownLoadManager::isImageInWaitingQueue(const std::string& url) {
  return waitingOperationItem(url) != nullptr;
}

std::vector<std::string> ImageDownLoadManager::waitingUrls() { return queue_->waitingUrls(); }

int ImageDownLoadManager::workerCount() { return queue_->liveWorkers(); }

void ImageDownLoadManager::ensureEnoughOperations() {
  if (!queue_->reserveWorkerIfNeeded()) return;
  auto worker = std::make_shared<ImageDownloadOperation>(queue_);
  worker->setCompletion([w = worker.get()] { w->leavePoolIfStillCounted(); });
  loadImagesOperationQueue_->addOperation(std::move(worker));
}
