#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/RequestItem.h"
#include "dataservice/StringDict.h"
#include "platform/Mutex.h"

class CustomFormRequest;
namespace platform {
class OperationQueue;
struct Notification;
}  // namespace platform

// The request scheduler: merges equal requests, queues the rest, runs each as a
// synchronous HTTP exchange in an operation of a queue whose width follows the network
// kind (8 Wi-Fi, 4 mobile, 10 otherwise), and hands the answer to the request's parsers.
//
// Threads:
// - Submitting (sendRequestWithRequestItem), requestAnswered and the width change on a
//   reachability notice run on the main thread. Cancelling may come from any thread.
// - sendNetRequestWithRequestItem, handleResultWithReturnCode and the request's parsers run
//   on the worker thread of the request's operation; loadingFinished runs on that worker
//   when the operation ends.
// - The waiting and loading lists and the id counter are guarded by `lock_`; the running
//   HTTP exchanges by `netLock_`. When both are held, `lock_` is taken first. Neither is
//   held while an exchange runs or a parser or callback is called.
// - The queries (isRequestIn…Queue, waitingCount, loadingCount, checkNetIsEnable) may be
//   called from any thread; their answer may be stale by the time it is read.
class NetworkManager {
 public:
  static NetworkManager& sharedNetManager();
  ~NetworkManager();
  NetworkManager(const NetworkManager&) = delete;
  NetworkManager& operator=(const NetworkManager&) = delete;

  // Validates and queues; the request id, the id of an equal pending request, or -1.
  int64_t sendRequestWithRequestItem(const RequestPtr& item);
  // The exchange of one request, on the operation's thread.
  void sendNetRequestWithRequestItem(const RequestPtr& item);
  // The request's operation has ended: takes it out of the loading list if it is still
  // there and starts the oldest waiting request when the width allows.
  void loadingFinished(const RequestPtr& item) EXCLUDES(lock_);
  // The request's answer is about to reach its caller: takes it out of the waiting and
  // loading lists. Called on the main thread right before the callback, so that an equal
  // request sent from the callback (a retry, a refetch) gets an exchange of its own instead
  // of being merged into the answered one, while an equal request sent any earlier still
  // shares this answer. The queue slot stays taken until the operation ends.
  void requestAnswered(const RequestPtr& item) EXCLUDES(lock_);
  // `httpStatus` is the exchange's HTTP status (0 when none was received).
  void handleResultWithReturnCode(int32_t code, const std::optional<std::string>& data, const RequestPtr& item,
                                  bool hasUpdate, int httpStatus = 0);

  // Cancel every request of a target, or one request by its id, waiting or running: its
  // exchange is aborted and no callback follows.
  void cancelDataRequest(const std::shared_ptr<void>& target) EXCLUDES(lock_);
  void cancelDataRequestWithRequestID(int32_t requestId) EXCLUDES(lock_);
  void cancelNetRequestWithRequestID(int64_t requestId) EXCLUDES(netLock_);

  // The code of an exchange stopped because its reply grew past ReplyLimits' size.
  static constexpr int32_t kReplyTooLargeCode = -13;

  static std::string getReturnCodeDesc(int32_t code);
  // What a failure code means in plain words: "time-out", "connection refused or host
  // unreachable", "redirect loop", "HTTP status 404", ...
  static std::string failureReasonOf(int32_t code);
  static int32_t mapReturnCodeWithHttpRequest(const CustomFormRequest& request);
  static int32_t mapReturnCodeWithHttpStateCode(int32_t status) { return status; }
  // "?k=v&k2=v2" in the dictionary's order, each key and value percent-encoded.
  static std::optional<std::string> converDictToString(const std::optional<StringDict>& dict);
  // requestUrl plus its query, escaped once as a whole (an existing "%" is kept).
  static std::string finalUrlFor(const RequestItem& item);
  static std::string escapeWholeUrl(const std::string& url);

  // Whether a request equal to `item` (same URL, same target, not a POST) is waiting or loading.
  bool isRequestInWaitingQueue(const RequestPtr& item) const;
  bool isRequestInLoadingQueue(const RequestPtr& item) const;
  // Posts on the default notification centre: on this thread, or on the main thread
  // without waiting.
  static void postNotification(const platform::Notification& notification);
  static void postNotificationOnMainThread(const platform::Notification& notification);

  void setMaxThreadCountByReachability();
  int32_t maxThreadCount() const { return maxThreadCount_.load(); }
  bool checkNetIsEnable() const;
  void clearCache();
  void clearHttpCacheWithUrl(const std::string& url);
  void rebuildRootDirectory();

  static void configDebugLogLv(int level);
  static int debugLogLevel();

  // The number of requests listed as waiting and as loading (for tests and traces).
  size_t waitingCount() const;
  size_t loadingCount() const;

 private:
  NetworkManager();
  static bool checkRequestItem(const RequestPtr& item);
  int64_t addToWaitQueueWithRequestItem(const RequestPtr& item) EXCLUDES(lock_);
  int32_t generateRequestID() REQUIRES(lock_);
  void startOperation(const RequestPtr& item) REQUIRES(lock_);
  void runOperation(const RequestPtr& item);

  mutable platform::Mutex lock_;
  std::vector<RequestPtr> waitingItems_ GUARDED_BY(lock_);
  std::vector<RequestPtr> loadingItems_ GUARDED_BY(lock_);
  int32_t requestCounter_ GUARDED_BY(lock_) = 0;

  platform::Mutex netLock_;
  std::vector<std::shared_ptr<CustomFormRequest>> requestArray_ GUARDED_BY(netLock_);

  std::atomic<int32_t> maxThreadCount_{10};
  const int32_t maxThreadConntForWifi_ = 8;
  const int32_t maxThreadConntFor3G_ = 4;
  std::unique_ptr<platform::OperationQueue> requestQueue_;
};
