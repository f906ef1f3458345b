/*
 * Takes data requests, answers a repeated one with the id of its pending equal, and runs the rest
 * on worker threads. A request moves from the waiting list to the loading list and into an
 * operation, which builds the URL and cache settings, blocks on the HTTP exchange, turns its
 * outcome into a return code and calls one of the request's two parsers. The end of an operation
 * starts the next waiting request, so the lists advance without a timer. Cancelling relies on a
 * flag in the request together with its state, which the worker advances while a canceller reads
 * it.
 */
#include "dataservice/NetworkManager.h"

#include <algorithm>

#include "dataservice/CustomFormRequest.h"
#include "dataservice/DataCenterDebugLog.h"
#include "dataservice/DataRequestOperation.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/ResponseCache.h"
#include "dataservice/ResponseItem.h"
#include "foundation/PercentEncoding.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/Reachability.h"

namespace {

// Atomic, so that the level can be changed while worker threads read it.
std::atomic<int> g_debugLogLevel{2};

// The pipeline's states of a request.
enum State : int32_t {
  kIdGiven = 2,
  kQueued = 3,
  kStarted = 4,
  // The values are compared by size: the cancel methods test for a state above 5, so from here on
  // they look for an HTTP exchange, while below it they cancel the operation. A new state must be
  // numbered on the right side of that line.
  kBuilding = 6,
  kRunning = 7,
  kHandled = 9,
  kParsed = 10,
  kFinished = 12,
};

}  // namespace

// The instance is built on first use, which C++ makes thread-safe, and destroyed at exit, where
// its destructor waits for the workers.
NetworkManager& NetworkManager::sharedNetManager() {
  static NetworkManager instance;
  return instance;
}

NetworkManager::NetworkManager() : requestQueue_(std::make_unique<platform::OperationQueue>(10)) {
  // The exchanges' parsers use the shared reply cache on the workers, and the destructor waits for
  // them at exit: made first, the cache is destroyed after this (statics go in reverse order).
  ResponseCache::sharedCache();
  // A notice comes when reachability changes, so the starting width has to be read here.
  setMaxThreadCountByReachability();
  platform::NotificationCenter::defaultCenter().addObserver(
      this, platform::kReachabilityChangedNotification, nullptr,
      [this](const platform::Notification&) { setMaxThreadCountByReachability(); });
}

// The order matters: without the observer no notice can reach a half-destroyed object, and
// aborting the running exchanges first keeps the wait from lasting until they end by themselves.
// The wait comes last because the operations hold a plain `this`.
NetworkManager::~NetworkManager() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  {
    platform::MutexLock lock(netLock_);
    for (auto& request : requestArray_) request->cancel();
  }
  requestQueue_->cancelAllOperations();
  requestQueue_->waitUntilAllOperationsAreFinished();
}

void NetworkManager::configDebugLogLv(int level) { g_debugLogLevel = level; }
int NetworkManager::debugLogLevel() { return g_debugLogLevel.load(); }

// Gives the text for a return code; 0 is success, and an HTTP status stands for itself. A code
// without a text comes out as its number, so 502 gives "502".
std::string NetworkManager::getReturnCodeDesc(int32_t code) {
  switch (code) {
    case 0:
      return "请求成功";
    case -1:
      return "您的网络不给力,请稍后再试";
    case -2:
      return "客官抱歉,网络加载失败,请检查您的网络设置...";
    case -3:
      return "请求成功,但是没有数据";
    case -4:
      return "请求被取消";
    case -5:
      return "网络请求内部错误";
    case -6:
      return "缓存错误";
    case -7:
      return "未知错误";
    case -8:
      return "验证失败";
    case -12:
      return "请求地址格式不正确";
    case -500:
    case kReplyTooLargeCode:
      return "请求成功但服务器数据异常";
    case 200:
      return "服务突然中断";
    case 400:
      return "语法错误导致请求失败:400";
    case 401:
      return "请求需要验证：401";
    case 403:
      return "服务已经验证但拒绝执行：403";
    case 404:
      return "找不到服务：404";
    case 500:
      return "服务器内部错误：500";
    case 501:
      return "不支持当前服务：501";
    default:
      return std::to_string(code);
  }
}

// The empty string stands for success, so a caller can test the result for emptiness. Codes
// without a case are worded by sign: 404 gives "HTTP status 404", -8 gives "failure code -8".
std::string NetworkManager::failureReasonOf(int32_t code) {
  switch (code) {
    case 0:
      return {};
    case -1:
      return "time-out";
    case -2:
      return "connection refused or host unreachable";
    case -4:
      return "cancelled";
    // This code and 9 are positive without being HTTP statuses, so they need their own cases ahead
    // of the default.
    case 5:
      return "bad request URL";
    case -12:
      return "connection could not be started";
    case -6:
      return "local file error";
    case 9:
      return "redirect loop (too many redirects)";
    case -5:
      return "internal HTTP error";
    case kReplyTooLargeCode:
      return "reply too large";
    // Success is 0, so 200 appears here when the status line arrived but the exchange then broke;
    // see ConnectionBroke in mapReturnCodeWithHttpRequest.
    case 200:
      return "connection closed mid-reply";
    default:
      return code > 0 ? "HTTP status " + std::to_string(code) : "failure code " + std::to_string(code);
  }
}

// Translates the exchange's failure kind into the code that the parsers and the two text functions
// work with.
int32_t NetworkManager::mapReturnCodeWithHttpRequest(const CustomFormRequest& request) {
  using F = CustomFormRequest::Failure;
  switch (request.failure()) {
    case F::None:
      return 0;
    case F::ConnectionFailure:
      return -2;
    case F::RequestTimedOut:
      return -1;
    case F::Authentication:
      return 403;
    case F::RequestCancelled:
      return -4;
    case F::UnableToCreateRequest:
      return 5;
    case F::InternalConnection:
      return -12;
    case F::ApplyCredentials:
      return 7;
    case F::FileManagement:
      return -6;
    case F::TooMuchRedirection:
      return 9;
    case F::Internal:
      return -5;
    // The server's status becomes the code itself: a broken exchange with status 404 is reported
    // as 404.
    case F::ConnectionBroke:
      return mapReturnCodeWithHttpStateCode(request.responseStatusCode());
    case F::ReplyTooLarge:
      return kReplyTooLargeCode;
  }
  // Reached by a value outside the cases above, and treated like an internal error.
  return -5;
}

// An absent dictionary is logged and gives nothing, while an empty one gives an empty string. The
// first pair gets "?" because the query is still empty, later ones "&": a=1 and b=2 give
// "?a=1&b=2".
std::optional<std::string> NetworkManager::converDictToString(const std::optional<StringDict>& dict) {
  if (!dict) {
    DataCenterDebugLog(2, "converDictToString,dict不能为空");
    return std::nullopt;
  }
  std::string query;
  for (const auto& [key, value] : *dict) {
    query += query.empty() ? "?" : "&";
    query += percentEncodeComponent(key) + "=" + percentEncodeComponent(value);
  }
  return query;
}

std::string NetworkManager::escapeWholeUrl(const std::string& url) {
  // An escape already made passes; a bare "%" is escaped itself, so a server-given URL never
  // goes out malformed.
  return percentEncode(url, "-._~:/?#[]@!$&'()*+,;=", ExistingEscapes::kKeep);
}

// The parameters are escaped before the whole URL is, and the second pass leaves their escapes
// alone: a value "a&b" becomes "a%26b" and stays so, instead of turning into "a%2526b".
std::string NetworkManager::finalUrlFor(const RequestItem& item) {
  std::string url = item.requestUrl;
  if (item.paramDict) url += converDictToString(item.paramDict).value_or("");
  return escapeWholeUrl(url);
}

// Of the two handlers, parseMethod is required, since it receives the failures. A missing
// mainParserMethod passes here and shows up in handleResultWithReturnCode, where a success then
// ends without a call.
bool NetworkManager::checkRequestItem(const RequestPtr& item) {
  if (!item || item->requestUrl.empty()) {
    DataCenterDebugLog(2, "Error:请求URL为空");
    return false;
  }
  if (!item->parseMethod) {
    DataCenterDebugLog(2, "Error:使用通知回调，解析方法不能为空");
    return false;
  }
  return true;
}

int64_t NetworkManager::sendRequestWithRequestItem(const RequestPtr& item) {
  // The counter starts at 0 and is raised before use, so the first id is 1 and -1 stands apart
  // from the ids given out.
  if (!checkRequestItem(item)) return -1;
  return addToWaitQueueWithRequestItem(item);
}

int32_t NetworkManager::generateRequestID() { return ++requestCounter_; }

// The search for an equal request and the insertion happen under one hold of lock_, so two equal
// submissions cannot both miss each other. On a match the new item is neither numbered nor queued
// here, and the caller gets the earlier request's id, which is the one to cancel by.
int64_t NetworkManager::addToWaitQueueWithRequestItem(const RequestPtr& item) {
  platform::MutexLock lock(lock_);
  // Scanned in place: a copy of the lists per submission made a burst of n requests cost n²/2
  // reference counts on the main thread while the first of them were already running.
  if (auto loading = RequestItem::isMutableArrayContainsRequestItem(loadingItems_, item, true)) {
    DataCenterDebugLog(2, "相同请求正在执行,返回先前请求%ld url: %s", static_cast<long>(loading->requestId.load()),
                       redactedUrl(item->requestUrl).c_str());
    return loading->requestId;
  }
  if (auto waiting = RequestItem::isMutableArrayContainsRequestItem(waitingItems_, item, true)) {
    DataCenterDebugLog(2, "相同请求正在等待,返回等待请求%ld url: %s", static_cast<long>(waiting->requestId.load()),
                       redactedUrl(item->requestUrl).c_str());
    return waiting->requestId;
  }
  item->requestId = generateRequestID();
  item->requestState = kIdGiven;
  waitingItems_.push_back(item);
  DataCenterDebugLog(5, "%ld 已被加入到等待队列", static_cast<long>(item->requestId.load()));
  // Set before the operation can start: a worker may move the state to kStarted at once, and a
  // later write here would turn it back.
  item->requestState = kQueued;
  // With a width of 4 and four operations held, a fifth request stays in the waiting list until
  // loadingFinished picks it up.
  const int held = requestQueue_->operationCount();
  if (held == 0 || held < maxThreadCount_) startOperation(item);
  return item->requestId;
}

// Moves the item between the lists and queues its operation. The caller holds lock_, so even an
// operation that ends at once has to wait in loadingFinished until the move is complete.
void NetworkManager::startOperation(const RequestPtr& item) {
  waitingItems_.erase(std::remove(waitingItems_.begin(), waitingItems_.end(), item), waitingItems_.end());
  loadingItems_.push_back(item);
  auto operation = std::make_shared<DataRequestOperation>(item, [this](const RequestPtr& r) { runOperation(r); });
  operation->setCompletion([this, item] {
    // A state below kStarted means that runOperation never ran, so the operation was cancelled
    // while queued. The clean-up below is still needed, or the item would stay listed and block
    // the next one.
    if (item->requestState < kStarted) {
      DataCenterDebugLog(4, "%d 已取消 当前请求状态:%d ", static_cast<int>(item->requestId.load()),
                         item->requestState.load());
    }
    loadingFinished(item);
  });
  requestQueue_->addOperation(operation);
}

void NetworkManager::loadingFinished(const RequestPtr& item) {
  platform::MutexLock lock(lock_);
  DataCenterDebugLog(5, "%ld 完成", static_cast<long>(item->requestId.load()));
  loadingItems_.erase(std::remove(loadingItems_.begin(), loadingItems_.end(), item), loadingItems_.end());
  // The finished operation has already left the queue here, so "at most the width with
  // the finishing one counted" is "fewer than the width" now.
  if (!waitingItems_.empty() && requestQueue_->operationCount() < maxThreadCount_) {
    // A copy, not a reference: startOperation erases this element from waitingItems_, and a
    // reference into the vector would no longer denote this request.
    RequestPtr next = waitingItems_.front();
    startOperation(next);
    DataCenterDebugLog(5, "%ld 加入执行队列", static_cast<long>(next->requestId.load()));
  }
}

void NetworkManager::requestAnswered(const RequestPtr& item) {
  platform::MutexLock lock(lock_);
  loadingItems_.erase(std::remove(loadingItems_.begin(), loadingItems_.end(), item), loadingItems_.end());
  waitingItems_.erase(std::remove(waitingItems_.begin(), waitingItems_.end(), item), waitingItems_.end());
}

// The body of an operation. It sets kStarted before looking at the flag, and kBuilding before any
// exchange exists, so that a canceller reading the state knows which way to stop the request.
void NetworkManager::runOperation(const RequestPtr& item) {
  item->requestState = kStarted;
  DataCenterDebugLog(5, "%d 开始执行DataRequestOperation", static_cast<int>(item->requestId.load()));
  if (item->isCancelled) {
    DataCenterDebugLog(4, "%d 已取消 当前请求状态:%d ", static_cast<int>(item->requestId.load()),
                       item->requestState.load());
    return;
  }
  item->requestState = kBuilding;
  sendNetRequestWithRequestItem(item);
  item->requestState = kFinished;
}

// Builds the exchange from the request, runs it to its end on this thread and passes the outcome
// on. Method type 1 is the one that gets cache settings; the others carry files and parameters in
// the body instead.
void NetworkManager::sendNetRequestWithRequestItem(const RequestPtr& item) {
  const long id = static_cast<long>(item->requestId.load());
  item->finalRequestUrl = finalUrlFor(*item);
  auto request = CustomFormRequest::requestWithURL(item->finalRequestUrl, item->requestId, item->maxTimeOut);
  // Held for the whole exchange so that a caller's own cache cannot go away mid-way.
  const std::shared_ptr<ResponseCache> customerCache = item->customerCache.lock();
  if (item->httpMethodType == 1) {
    CustomFormRequest::CacheSettings cache;
    // A caller's own cache takes precedence over the shared one; the raw pointer stays valid
    // through customerCache above.
    cache.cache = customerCache ? customerCache.get() : &ResponseCache::sharedCache();
    // Policy 1 asks the server with validators, so that an unchanged resource can be answered with
    // 304, and falls back on the stored reply when the exchange fails.
    if (item->cachePolicy == 1) {
      cache.sendValidators = true;
      cache.fallbackOnFailure = true;
      cache.store = true;
      // Policy 2 lets a stored reply younger than cacheSecond answer in place of the server, and
      // an older one serve as the fallback.
      cache.freshness = 0.1;
    } else if (item->cachePolicy == 2) {
      cache.answerFreshFromStore = true;
      cache.fallbackOnFailure = true;
      cache.store = true;
      cache.freshness = item->cacheSecond;
    } else {
      DataCenterDebugLog(6, item->getDataFromCache ? "%ld 缓存策略:取未过期缓存" : "%ld 缓存策略:不读缓存", id);
      if (item->needsCacheResponse) {
        DataCenterDebugLog(6, "%ld 缓存策略:本地缓存结果 时间: %d秒", id, item->cacheSecond);
      } else {
        DataCenterDebugLog(6, "%ld 设置缓存策略:不缓存请求结果", id);
      }
      // Under the other policies two flags decide: getDataFromCache allows reading the store,
      // needsCacheResponse makes the stored reply permanent. With neither, no cache is used. With
      // just the second and cacheSecond 60, the store does not answer, but the reply is kept
      // permanently with a freshness of 60.
      if (!item->getDataFromCache && !item->needsCacheResponse) {
        cache.cache = nullptr;
      } else {
        cache.answerFreshFromStore = item->getDataFromCache;
        cache.fallbackOnFailure = item->getDataFromCache;
        cache.store = true;
        cache.permanent = item->needsCacheResponse;
        cache.freshness = item->cacheSecond;
      }
    }
    request->setCacheSettings(cache);
  } else {
    if (item->postFileData && item->postFileKey) request->addFileData(*item->postFileKey, *item->postFileData);
    if (item->postFilePath && item->postFileKey) request->addFilePath(*item->postFileKey, *item->postFilePath);
    if (item->postParamDict) request->addPostDict(*item->postParamDict);
  }
  request->addRequestHeaderDict(item->requestHeader);
  {
    // The exchange is listed before the flag is tested below. A cancel that came too early to find
    // it has already set the flag, and a later one finds it in the list; testing first would leave
    // a gap between the two.
    platform::MutexLock lock(netLock_);
    requestArray_.push_back(request);
  }
  // Stands for a request cancelled before its exchange began; handleResultWithReturnCode then
  // returns without calling a parser.
  int32_t code = -4;
  if (!item->isCancelled) {
    item->requestState = kRunning;
    DataCenterDebugLog(5, "%ld 开始同步请求", id);
    // Blocks this worker until the exchange ends. netLock_ is free by now, so another thread can
    // list, find or cancel exchanges meanwhile.
    request->startSynchronous();
    DataCenterDebugLog(5, "%ld 同步请求结束", id);
    code = request->failure() == CustomFormRequest::Failure::None ? 0 : mapReturnCodeWithHttpRequest(*request);
    if (request->failure() == CustomFormRequest::Failure::ConnectionBroke) {
      ResponseCache::sharedCache().removeCachedDataForURL(request->url());
    }
  }
  {
    platform::MutexLock lock(netLock_);
    requestArray_.erase(std::remove(requestArray_.begin(), requestArray_.end(), request), requestArray_.end());
  }
  const int status = request->responseStatusCode();
  std::optional<std::string> bytes;
  // An empty body is passed on as absent, so parsers need not tell the two apart.
  if (!request->responseData().empty()) bytes = request->responseData();
  // Status 304 means that the resource has not changed, which the response reports as hasUpdate
  // being false.
  handleResultWithReturnCode(code, bytes, item, status != 304, status);
}

// Decides whether the outcome reaches a parser and which one, and runs that parser on this worker
// thread.
void NetworkManager::handleResultWithReturnCode(int32_t code, const std::optional<std::string>& data,
                                                const RequestPtr& item, bool hasUpdate, int httpStatus) {
  const long id = static_cast<long>(item->requestId.load());
  item->requestState = kHandled;
  DataCenterDebugLog(4, "%ld 网络请求结果:%s", id, getReturnCodeDesc(code).c_str());
  DataCenterDebugLog(5, "%ld 开始处理请求结果", id);
  // The flag is tested again because a cancel may arrive after the exchange has ended with another
  // code.
  if (code == -4 || item->isCancelled) {
    DataCenterDebugLog(4, "%ld 已取消 当前请求状态:%d  ", id, item->requestState.load());
    return;
  }
  if (!item->needsResponse) {
    DataCenterDebugLog(5, "%ld 完成请求, 不关心返回结果", id);
    return;
  }
  if (code == 0) item->requestState = kParsed;
  auto response = ResponseItem::responseItemWithRequestItem(item, code, data);
  response->hasUpdate = hasUpdate;
  response->httpStatus = httpStatus;
  // Code 0 goes to mainParserMethod and everything else to parseMethod, so a 404 reaches
  // parseMethod with its code in the response.
  const ResponseHandler& next = code == 0 ? item->mainParserMethod : item->parseMethod;
  if (!item->targetCenter || !next) {
    DataCenterDebugLog(5, "%s 无法响应 %s", "DataCenter", code == 0 ? "mainParserReturnData:" : "parseMethod");
    return;
  }
  DataCenterDebugLog(5, "%s 调用 %s", "DataCenter", code == 0 ? "mainParserReturnData:" : "parseMethod");
  next(response);
}

// Waiting requests are simply dropped from their list. Started ones are found through the queue's
// operations rather than loadingItems_, so a request that requestAnswered has already unlisted is
// still reached.
void NetworkManager::cancelDataRequest(const std::shared_ptr<void>& target) {
  platform::MutexLock lock(lock_);
  for (auto it = waitingItems_.begin(); it != waitingItems_.end();) {
    if ((*it)->hasTarget(target)) {
      (*it)->isCancelled = true;
      DataCenterDebugLog(5, "%ld 已在等待队列中删除", static_cast<long>((*it)->requestId.load()));
      it = waitingItems_.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& op : requestQueue_->operations()) {
    auto operation = std::dynamic_pointer_cast<DataRequestOperation>(op);
    if (!operation || !operation->requestItem()->hasTarget(target)) continue;
    const auto& item = operation->requestItem();
    // The flag is set before the state is read. If the state is still low, the worker has yet to
    // pass its own test of the flag and will stop there; if it is high, the exchange is looked up
    // and aborted.
    item->isCancelled = true;
    if (item->requestState > 5) {
      cancelNetRequestWithRequestID(item->requestId);
    } else {
      operation->cancel();
    }
  }
}

// Looks in the waiting list first, then in the loading list; an unknown id, or one already
// answered, changes nothing.
void NetworkManager::cancelDataRequestWithRequestID(int32_t requestId) {
  platform::MutexLock lock(lock_);
  for (auto it = waitingItems_.begin(); it != waitingItems_.end(); ++it) {
    if ((*it)->requestId == requestId) {
      (*it)->isCancelled = true;
      // The erase invalidates the iterator, so the method returns at once; ids are not shared
      // between items.
      waitingItems_.erase(it);
      return;
    }
  }
  for (const auto& item : loadingItems_) {
    if (item->requestId != requestId) continue;
    item->isCancelled = true;
    if (item->requestState > 5) cancelNetRequestWithRequestID(requestId);
    for (const auto& op : requestQueue_->operations()) {
      auto operation = std::dynamic_pointer_cast<DataRequestOperation>(op);
      if (operation && operation->requestItem() == item) operation->cancel();
    }
    return;
  }
}

void NetworkManager::cancelNetRequestWithRequestID(int64_t requestId) {
  // The shared pointer keeps the exchange alive once netLock_ is released, even if the worker
  // unlists it in between. For the same reason the second removal may find nothing, which does no
  // harm.
  std::shared_ptr<CustomFormRequest> found;
  {
    platform::MutexLock lock(netLock_);
    for (const auto& request : requestArray_) {
      if (request->theRequestID() == requestId) found = request;
    }
  }
  if (!found) return;
  found->cancel();
  {
    platform::MutexLock lock(netLock_);
    requestArray_.erase(std::remove(requestArray_.begin(), requestArray_.end(), found), requestArray_.end());
  }
  DataCenterDebugLog(5, "%ld HTTP请求已调用取消", static_cast<long>(requestId));
}

// The width is applied twice: maxThreadCount_ decides when a request leaves the waiting list, and
// the queue limits how many operations run at once. An unknown or missing network falls into the
// last case, 10.
void NetworkManager::setMaxThreadCountByReachability() {
  const int status = NetConfiguration::sharedNetConfig().currentReachabilityStatus();
  const int32_t width = status == 1 ? maxThreadConntForWifi_ : status == 2 ? maxThreadConntFor3G_ : 10;
  maxThreadCount_ = width;
  requestQueue_->setMaxConcurrentOperationCount(width);
}

bool NetworkManager::checkNetIsEnable() const { return NetConfiguration::sharedNetConfig().checkNetIsEnable(); }

// Acts on the shared cache and its permanent store; a cache supplied by a request is not touched.
void NetworkManager::clearCache() { ResponseCache::sharedCache().clearPermanentStore(); }

void NetworkManager::clearHttpCacheWithUrl(const std::string& url) {
  ResponseCache::sharedCache().removeCachedDataForURL(url);
}

void NetworkManager::rebuildRootDirectory() { ResponseCache::sharedCache().rebuildRootDirectory(); }

bool NetworkManager::isRequestInWaitingQueue(const RequestPtr& item) const {
  platform::MutexLock lock(lock_);
  return RequestItem::isMutableArrayContainsRequestItem(waitingItems_, item) != nullptr;
}

bool NetworkManager::isRequestInLoadingQueue(const RequestPtr& item) const {
  platform::MutexLock lock(lock_);
  return RequestItem::isMutableArrayContainsRequestItem(loadingItems_, item) != nullptr;
}

void NetworkManager::postNotification(const platform::Notification& notification) {
  platform::NotificationCenter::defaultCenter().post(notification);
}

void NetworkManager::postNotificationOnMainThread(const platform::Notification& notification) {
  platform::NotificationCenter::defaultCenter().postOnMainThread(notification);
}

size_t NetworkManager::waitingCount() const {
  platform::MutexLock lock(lock_);
  return waitingItems_.size();
}

size_t NetworkManager::loadingCount() const {
  platform::MutexLock lock(lock_);
  return loadingItems_.size();
}
