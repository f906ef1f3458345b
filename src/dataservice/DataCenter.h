#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/RequestItem.h"
#include "dataservice/ResponseItem.h"

// The single facade of every server request. A send operation fills a RequestItem and
// submits it here; exactly one response reaches the caller's success or failure
// operation on the main thread, or none when the request was cancelled or its target
// has gone. The operations of the request catalogue live in its areas (CatalogueArea.h).
class DataCenter {
 public:
  using Target = std::weak_ptr<void>;

  static DataCenter& sharedDataCenter();
  DataCenter(const DataCenter&) = delete;
  DataCenter& operator=(const DataCenter&) = delete;

  // The request id (counted from 1), or -1 when the request has no URL or no parser.
  int32_t sendRequestWithRequestItem(const RequestPtr& item);
  // Answers the request from its stored reply on the main thread; it gets no id.
  void sendGetLocalCacheWithRequestItem(const RequestPtr& item);

  // The reply envelope: "state", "message" and "content".
  ResponsePtr parseReturnData(const ResponsePtr& response);
  void mainParserReturnData(const ResponsePtr& response);
  void sendSuccessResponseData(const ResponsePtr& response);
  void sendFailResponseData(const ResponsePtr& response);

  void cancelDataRequest(const std::shared_ptr<void>& target);
  void cancelDataRequestWithRequestID(int32_t requestId);
  bool checkNetIsEnable();
  void clearCache();
  void clearCacheWithUrl(const std::string& url);
  void clearCacheWithRequestItem(const RequestPtr& item);
  void clearCacheWithResponseItem(const ResponsePtr& response);
  std::string getReturnCodeDesc(int32_t code);
  void configDebugLogLv(int level);

  static bool isEmptyResponse(const std::optional<std::string>& text);
  static bool isErrorResponse(const std::optional<std::string>& text);

 private:
  DataCenter() = default;
  void deliver(const ResponsePtr& response, bool success);
};
