/*
 * Hands picture downloads from requesters to worker threads through one lock and one condition
 * variable. addUrl or addItem puts an item in `waiting_`, peakNextWaitingItem moves its URL to
 * `loading_`, and imageOperationDidFinished takes it out again and reports the result. A URL
 * stands at most once in the two lists together, since both add methods check them before
 * inserting. Starting a worker is left to the caller of reserveWorkerIfNeeded; a worker counted
 * there has to leave the count exactly once, through waitForWorkOrEnd or leaveWithoutWork.
 */
#include "dataservice/ImageDownloadQueue.h"

#include <algorithm>

#include "dataservice/ImageDownLoadManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Operation.h"
#include "platform/RunLoop.h"

// Marks a start notification as delivered when the task that carries it goes: after it ran on
// the main thread, or when a closed loop dropped it without running it.
struct ImageDownloadQueue::Delivery {
  std::shared_ptr<ImageDownloadQueue> queue;
  std::shared_ptr<bool> delivered;  // guarded by queue->mutex_

  Delivery(std::shared_ptr<ImageDownloadQueue> q, std::shared_ptr<bool> d)
      : queue(std::move(q)), delivered(std::move(d)) {}
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;
  // The members are released after this body, so `queue` keeps the mutex and `wake_` alive through
  // both steps.
  ~Delivery() {
    {
      platform::MutexLock lock(queue->mutex_);
      *delivered = true;
    }
    queue->wake_.notify_all();
  }
};

ImageDownloadQueue::ImageDownloadQueue(ImageFakeDownloadCache& cache, Settings settings, const void* manager)
    : cache_(cache), settings_(settings), manager_(manager) {}

bool ImageDownloadQueue::loadingLocked(const std::string& url) const {
  return std::find(loading_.begin(), loading_.end(), url) != loading_.end();
}

void ImageDownloadQueue::insertLocked(ImageDownloadOperationItemRef item, bool first) {
  if (first) {
    waiting_.push_front(std::move(item));
  } else {
    waiting_.push_back(std::move(item));
  }
}

bool ImageDownloadQueue::addUrl(const std::string& url, const std::any& userData, const void* owner, bool immediately,
                                bool needsCache) {
  {
    platform::MutexLock lock(mutex_);
    if (loadingLocked(url)) return false;  // the download in progress answers this requester too
    auto same = std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& i) { return i->imageUrl == url; });
    // With A, B, C waiting, an urgent request for C gives C, B, A: A drops to the end, not to
    // second place.
    if (same != waiting_.end()) {
      // The waiting item keeps its owner, data and flags; an urgent request only moves it up.
      if (immediately && same != waiting_.begin()) std::iter_swap(same, waiting_.begin());
    } else {
      auto item = std::make_shared<ImageDownloadOperationItem>();
      item->imageUrl = url;
      item->userData = userData;
      item->owner = owner;
      item->needsCache = needsCache;
      item->shouldStartImmediately = immediately;
      insertLocked(std::move(item), immediately);
    }
  }
  // Wakes all, not one: workers waiting for a delivery sleep on `wake_` too, and a single wake
  // could reach one of those instead of an idle worker.
  wake_.notify_all();
  return true;
}

// `item` must not be null. The old item's place is not inherited: the new one goes first or last
// by its own flag.
bool ImageDownloadQueue::addItem(ImageDownloadOperationItemRef item) {
  {
    platform::MutexLock lock(mutex_);
    if (loadingLocked(item->imageUrl)) return false;
    std::erase_if(waiting_, [&](const auto& i) { return i->imageUrl == item->imageUrl; });
    // Read before the move: argument order is unspecified, so inside the call `item` could already
    // be empty.
    const bool first = item->shouldStartImmediately;
    insertLocked(std::move(item), first);
  }
  wake_.notify_all();
  return true;
}

void ImageDownloadQueue::removeWaitingItemsOf(const void* owner) {
  platform::MutexLock lock(mutex_);
  std::erase_if(waiting_, [&](const auto& i) { return i->owner == owner; });
}

// Without `close`, a worker's cancelled flag has to be set before this call: postOnMainAndWait has
// no time-out and looks at the flag again when woken.
void ImageDownloadQueue::cancelAll(bool close) {
  std::deque<ImageDownloadOperationItemRef> dropped;  // released outside the lock
  {
    platform::MutexLock lock(mutex_);
    if (close) closed_ = true;
    dropped.swap(waiting_);
    for (ImageFetch* fetch : fetches_) fetch->cancel();
  }
  wake_.notify_all();
}

void ImageDownloadQueue::pause() {
  platform::MutexLock lock(mutex_);
  ++pauses_;
}

void ImageDownloadQueue::resume() {
  {
    platform::MutexLock lock(mutex_);
    // Stops at zero. At -1, the next pause would bring the count to 0 and not pause anything.
    if (pauses_ > 0) --pauses_;
  }
  wake_.notify_all();
}

bool ImageDownloadQueue::isPaused() {
  platform::MutexLock lock(mutex_);
  return pauses_ > 0;
}

bool ImageDownloadQueue::isLoading(const std::string& url) {
  platform::MutexLock lock(mutex_);
  return loadingLocked(url);
}

ImageDownloadOperationItemRef ImageDownloadQueue::waitingItem(const std::string& url) {
  platform::MutexLock lock(mutex_);
  auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& i) { return i->imageUrl == url; });
  return it == waiting_.end() ? nullptr : *it;
}

std::vector<std::string> ImageDownloadQueue::waitingUrls() {
  platform::MutexLock lock(mutex_);
  std::vector<std::string> urls;
  for (const auto& item : waiting_) urls.push_back(item->imageUrl);
  return urls;
}

std::vector<std::string> ImageDownloadQueue::loadingUrls() {
  platform::MutexLock lock(mutex_);
  return loading_;
}

int ImageDownloadQueue::liveWorkers() {
  platform::MutexLock lock(mutex_);
  return liveWorkers_;
}

bool ImageDownloadQueue::reserveWorkerIfNeeded() {
  platform::MutexLock lock(mutex_);
  if (closed_) return false;
  const int waiting = static_cast<int>(waiting_.size());
  // With 3 waiting, 2 live and a limit of 9, a third worker is counted; with 9 live and 20
  // waiting, none. Having no live worker is enough by itself, whatever is waiting.
  if (liveWorkers_ == 0 || (liveWorkers_ < waiting && liveWorkers_ < settings_.maxWorkers)) {
    ++liveWorkers_;
    return true;
  }
  return false;
}

// Can answer null right after waitForWorkOrEnd answered true, as another worker may take the item
// between the two locks. The URL changes lists under one lock, so addUrl cannot miss it in both
// and queue it twice.
ImageDownloadOperationItemRef ImageDownloadQueue::peakNextWaitingItem() {
  platform::MutexLock lock(mutex_);
  if (closed_ || waiting_.empty() || pauses_ > 0) return nullptr;
  ImageDownloadOperationItemRef item = std::move(waiting_.front());
  waiting_.pop_front();
  loading_.push_back(item->imageUrl);
  return item;
}

bool ImageDownloadQueue::waitForWorkOrEnd(const platform::Operation& worker, int& idle) {
  platform::MutexLock lock(mutex_);
  for (;;) {
    const bool hasWork = !waiting_.empty() && pauses_ == 0;
    // A worker that has used up its idle looks still stays when an item has just come.
    if (worker.isCancelled() || closed_ || (!hasWork && idle >= settings_.idlePollsBeforeEnd)) {
      --liveWorkers_;
      return false;
    }
    if (hasWork) return true;
    const bool woken = lock.waitFor(wake_, settings_.idlePoll, [&]() REQUIRES(mutex_) {
      return (!waiting_.empty() && pauses_ == 0) || closed_ || worker.isCancelled();
    });
    // `idle` belongs to the caller and is not set back here; a wake that finds work does not raise
    // it.
    if (!woken) ++idle;
  }
}

// Not for use after waitForWorkOrEnd answered false, which has already lowered the count.
void ImageDownloadQueue::leaveWithoutWork() {
  platform::MutexLock lock(mutex_);
  --liveWorkers_;
}

// Must not run on the main thread, which would then block the loop that has to deliver. If
// cancelling ends the wait, the notification may still be delivered later.
void ImageDownloadQueue::postOnMainAndWait(const platform::Operation& worker, platform::Notification started) {
  auto delivered = std::make_shared<bool>(false);
  auto delivery = std::make_shared<Delivery>(shared_from_this(), delivered);
  platform::RunLoop::main().postAsync([delivery = std::move(delivery), started = std::move(started)] {
    platform::NotificationCenter::defaultCenter().post(started);
  });
  // Locked after posting: if the task is dropped inside postAsync, ~Delivery takes this same mutex
  // on this thread.
  platform::MutexLock lock(mutex_);
  lock.wait(wake_, [&]() REQUIRES(mutex_) { return *delivered || closed_ || worker.isCancelled(); });
}

bool ImageDownloadQueue::beginFetch(const platform::Operation& worker, ImageFetch& fetch) {
  platform::MutexLock lock(mutex_);
  // Check and registration share one lock, so a closing cancelAll either finds the fetch in the
  // list or is noticed here.
  if (worker.isCancelled() || closed_) return false;
  fetches_.push_back(&fetch);
  return true;
}

// To be called before `fetch` is destroyed: `fetches_` holds bare pointers, which cancelAll
// follows under this lock.
void ImageDownloadQueue::endFetch(ImageFetch& fetch) {
  platform::MutexLock lock(mutex_);
  std::erase(fetches_, &fetch);
}

void ImageDownloadQueue::imageOperationDidFinished(const ImageDownloadOperationItemRef& item) {
  {
    platform::MutexLock lock(mutex_);
    // The URL leaves before the notification goes out, so an observer that requests it again is
    // not turned away by addUrl.
    if (auto it = std::find(loading_.begin(), loading_.end(), item->imageUrl); it != loading_.end()) loading_.erase(it);
  }
  platform::UserInfo info;
  info[kImageDownloadErrorCodeKey] = item->hasError ? -1 : 0;
  info[kImageDownloadItemKey] = std::shared_ptr<const ImageDownloadOperationItem>(item);
  platform::NotificationCenter::defaultCenter().postOnMainThread(kImageDownloadNotification, manager_, std::move(info));
}
