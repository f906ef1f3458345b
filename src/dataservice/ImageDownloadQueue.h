#pragma once

#include <any>
#include <condition_variable>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/ImageDownloadOperationItem.h"
#include "dataservice/ImageFetch.h"
#include "platform/Clock.h"
#include "platform/Mutex.h"
#include "platform/Notification.h"

class ImageFakeDownloadCache;
namespace platform {
class Operation;
}

// The shared state of the picture download scheduler: the waiting items (the first is taken
// next), the URLs being downloaded, the number of live workers and the running downloads.
// ImageDownLoadManager is its face for requesters; ImageDownloadOperation workers hold it too,
// so it lives until the last worker and the last posted start notification are gone.
//
// Threads: every member may be called from any thread. Requesters call from the main thread,
// workers from the operation queue's threads; the lists and counts are guarded by `mutex_`, and
// `wake_` is signalled whenever an item arrives, a start notification was delivered, or the
// scheduler is cancelled.
class ImageDownloadQueue : public std::enable_shared_from_this<ImageDownloadQueue> {
 public:
  struct Settings {
    // At most this many workers (and downloads) at once.
    int maxWorkers = 9;
    // An idle worker looks for work again after this long (or at once when an item comes) and
    // ends after `idlePollsBeforeEnd` empty looks: about 9 s without work.
    platform::Duration idlePoll = platform::seconds(0.3);
    int idlePollsBeforeEnd = 30;
    ImageFetch::Settings fetch;
  };

  ImageDownloadQueue(ImageFakeDownloadCache& cache, Settings settings, const void* manager);

  ImageFakeDownloadCache& cache() const { return cache_; }
  const Settings& settings() const { return settings_; }
  // The manager's identity: the sender of the finish notification.
  const void* manager() const { return manager_; }

  // ---- Requesters ------------------------------------------------------------------------------
  // The queueing rules of a URL: nothing while it is being downloaded; an urgent request for a
  // waiting URL swaps that item with the first; else a new item first (urgent) or last.
  // False when nothing was queued (the URL is being downloaded).
  bool addUrl(const std::string& url, const std::any& userData, const void* owner, bool immediately, bool needsCache);
  // A prepared item replaces a waiting item of its URL; nothing while the URL is being downloaded.
  bool addItem(ImageDownloadOperationItemRef item);
  void removeWaitingItemsOf(const void* owner);
  // Empties the waiting list, cancels the running downloads and wakes every worker (which then
  // sees its own cancelled flag). `close` also keeps workers from taking anything any more.
  void cancelAll(bool close);

  // While paused (pauses are counted), workers take no waiting item; downloads already running
  // go on. The last resume wakes the workers.
  void pause();
  void resume();
  bool isPaused();

  bool isLoading(const std::string& url);
  ImageDownloadOperationItemRef waitingItem(const std::string& url);
  std::vector<std::string> waitingUrls();
  std::vector<std::string> loadingUrls();
  int liveWorkers();

  // Counts one more worker when the pool should grow: none is alive, or there are fewer than
  // waiting items and fewer than the limit. The caller then starts that worker.
  [[nodiscard]] bool reserveWorkerIfNeeded();

  // ---- Workers ---------------------------------------------------------------------------------
  // Removes and answers the first waiting item, its URL now being downloaded; null when none
  // or while paused.
  ImageDownloadOperationItemRef peakNextWaitingItem();
  // With nothing waiting, waits one idle poll (less when an item comes) and counts it in `idle`.
  // Answers false when the worker is to end (cancelled, closed, or `idle` reached the limit),
  // having left the live count under the same lock, so a request that comes meanwhile starts a
  // new worker instead of waiting for this one.
  [[nodiscard]] bool waitForWorkOrEnd(const platform::Operation& worker, int& idle);
  // A worker that ends otherwise (cancelled) leaves the live count.
  void leaveWithoutWork();
  // Posts `started` on the main thread and waits until it was delivered there (or dropped by a
  // closed loop), or the worker is cancelled. The main thread never waits for this.
  void postOnMainAndWait(const platform::Operation& worker, platform::Notification started);
  // Registers a running download so cancelAll can end it; false when the worker is cancelled
  // (then nothing is registered).
  [[nodiscard]] bool beginFetch(const platform::Operation& worker, ImageFetch& fetch);
  void endFetch(ImageFetch& fetch);
  // The item's URL leaves the loading list; its finish notification goes to the main thread.
  void imageOperationDidFinished(const ImageDownloadOperationItemRef& item);

 private:
  struct Delivery;
  void insertLocked(ImageDownloadOperationItemRef item, bool first) REQUIRES(mutex_);
  bool loadingLocked(const std::string& url) const REQUIRES(mutex_);

  ImageFakeDownloadCache& cache_;
  const Settings settings_;
  const void* const manager_;

  platform::Mutex mutex_;
  std::condition_variable wake_;
  std::deque<ImageDownloadOperationItemRef> waiting_ GUARDED_BY(mutex_);
  std::vector<std::string> loading_ GUARDED_BY(mutex_);
  std::vector<ImageFetch*> fetches_ GUARDED_BY(mutex_);
  int liveWorkers_ GUARDED_BY(mutex_) = 0;
  bool closed_ GUARDED_BY(mutex_) = false;
  int pauses_ GUARDED_BY(mutex_) = 0;
};
