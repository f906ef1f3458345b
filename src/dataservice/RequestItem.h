#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/StringDict.h"

class DataCenter;
class ResponseCache;
class ResponseItem;

using ResponsePtr = std::shared_ptr<ResponseItem>;
// A caller's success or failure operation, or a parser of the facade.
using ResponseHandler = std::function<void(const ResponsePtr&)>;
// An envelope parser: reads the reply of a response and answers the response.
using ResponseFilter = std::function<ResponsePtr(const ResponsePtr&)>;

// One request of the HTTP data service, from the send operation that fills it to every
// response that answers it. Shared between the pipeline's lists, its operation and the
// responses.
//
// Threads:
// - The send operation fills every plain field on the calling thread (the main thread)
//   before it hands the request to NetworkManager; from then on those fields are read-only
//   and may be read from any thread (the worker running the exchange, the parsers, main).
// - The pipeline's own marks change after submission and are atomics: requestId (set once
//   under the scheduler's lock before the request is listed), requestState, isCancelled
//   (any thread may set it), isReadingCache, page and totalPage.
// - finalRequestUrl is written by the worker that runs the exchange, before it starts, and
//   read afterwards by that worker and by the responses built from it.
// - The target is a weak reference: delegateTarget() may be called on any thread; the
//   callables themselves are called on the main thread only.
class RequestItem {
 public:
  // A request with the defaults and a copy of the common request headers taken now.
  RequestItem();
  RequestItem(const RequestItem&) = delete;
  RequestItem& operator=(const RequestItem&) = delete;

  // A GET or POST request of a target with its two operations.
  static std::shared_ptr<RequestItem> initWithRequestUrl(const std::string& url, const StringDict& getParamDict,
                                                         std::weak_ptr<void> target, ResponseHandler successSEL,
                                                         ResponseHandler failSEL);
  static std::shared_ptr<RequestItem> initWithRequestUrlPost(const std::string& url, const StringDict& postParamDict,
                                                             std::weak_ptr<void> target, ResponseHandler successSEL,
                                                             ResponseHandler failSEL);

  // The target is held weakly; delegateTarget() answers it only while it lives.
  void setDelegateTarget(std::weak_ptr<void> target) { delegateTarget_ = std::move(target); }
  std::shared_ptr<void> delegateTarget() const { return delegateTarget_.lock(); }
  // Whether this request's target is `target` (two targets that are both gone count as the same).
  bool hasTarget(const std::shared_ptr<void>& target) const;

  // The first request of the list equal to `item` (same requestUrl, same target, and
  // `item` is not a POST); null otherwise. With `liveOnly`, cancelled requests are passed over.
  static std::shared_ptr<RequestItem> isMutableArrayContainsRequestItem(
      const std::vector<std::shared_ptr<RequestItem>>& list, const std::shared_ptr<RequestItem>& item,
      bool liveOnly = false);

  void setPOSTAttributesOfFileData(const std::vector<uint8_t>& data, const std::string& key);
  void setPOSTAttributesOfFilePath(const std::string& path, const std::string& key);
  void setCenterTarget(DataCenter* center, ResponseHandler parse);

  std::atomic<int64_t> requestId{0};
  bool getDataFromCache = false;
  bool needsCacheResponse = false;
  std::weak_ptr<ResponseCache> customerCache;  // used instead of the shared cache while it lives
  int32_t cacheSecond = 0;
  ResponseFilter targetCenterParser;  // the facade's envelope parser unless set otherwise
  ResponseHandler mainParserMethod;
  bool needsResponse = true;
  std::atomic<int32_t> requestState{0};
  std::string finalRequestUrl;
  std::atomic<bool> isCancelled{false};
  ResponseHandler requestSuccessSEL;
  ResponseHandler requestFailSEL;
  std::string requestUrl;
  DataCenter* targetCenter = nullptr;  // the facade, which lives for the whole run
  ResponseHandler parseMethod;
  std::atomic<bool> isReadingCache{false};
  StringDict requestHeader;
  int32_t cachePolicy = 1;
  int32_t httpMethodType = 0;
  std::optional<StringDict> paramDict;
  std::optional<StringDict> postParamDict;
  std::optional<std::string> postFilePath;
  std::optional<std::vector<uint8_t>> postFileData;
  std::optional<std::string> postFileKey;
  std::atomic<int32_t> page{0};
  std::atomic<int32_t> totalPage{0};
  int32_t maxTimeOut = 10;
  StringDict userInfoDict;

 private:
  std::weak_ptr<void> delegateTarget_;
};

using RequestPtr = std::shared_ptr<RequestItem>;
