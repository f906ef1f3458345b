/*
 * Hands requests to NetworkManager or answers them from the stored reply, and brings responses
 * back to the caller on the main thread. Both routes are meant to meet in mainParserReturnData,
 * which runs the request's own parseMethod. Parsing and delivery are separate calls:
 * parseReturnData only fills in the response, and the caller's handlers run only through
 * sendSuccessResponseData or sendFailResponseData. Cancelling and cache clearing are passed on to
 * NetworkManager.
 */
#include "dataservice/DataCenter.h"

#include <nlohmann/json.hpp>

#include "dataservice/DataCaches.h"
#include "dataservice/DataCenterDebugLog.h"
#include "dataservice/DataParser.h"
#include "dataservice/Dispatch.h"
#include "dataservice/JsonReading.h"
#include "dataservice/NetworkManager.h"

namespace {
constexpr const char* kServerFailText = "服务器连接失败,请稍候重试";
}  // namespace

DataCenter& DataCenter::sharedDataCenter() {
  static DataCenter instance;
  return instance;
}

int32_t DataCenter::sendRequestWithRequestItem(const RequestPtr& item) {
  if (!item) return -1;
  item->isReadingCache = false;
  // Set before the request is submitted, so that the way back exists by then. Capturing this is
  // enough because the center is a static that lives until the program exits.
  item->mainParserMethod = [this](const ResponsePtr& response) { mainParserReturnData(response); };
  return static_cast<int32_t>(NetworkManager::sharedNetManager().sendRequestWithRequestItem(item));
}

void DataCenter::sendGetLocalCacheWithRequestItem(const RequestPtr& item) {
  if (!item) return;
  item->isReadingCache = true;
  // The cache folder is read on a background thread to keep disk work off the caller's; only the
  // finished response hops to the main thread.
  Dispatch::toBackground([this, item] {
    item->finalRequestUrl = NetworkManager::finalUrlFor(*item);
    auto body = DataCaches::cacheDataWithRequestUrl(item->finalRequestUrl);
    auto response = ResponseItem::responseItemWithRequestItem(item, 0, body);
    Dispatch::toMain([this, response] { mainParserReturnData(response); });
  });
}

// Changes the response in place and returns the same pointer. returnCode ends as 0 for state "0"
// and for a cache read without a usable body, and as -1000 for the other failures.
ResponsePtr DataCenter::parseReturnData(const ResponsePtr& response) {
  if (!response) return response;
  const auto& request = response->requestItem;
  // The common failure path. It clears the cache under both the URL as given and the final one, so
  // that a refused reply is not kept as a later local answer.
  auto refuse = [&] {
    response->errorInfo = kServerFailText;
    if (request) {
      clearCacheWithUrl(request->requestUrl);
      clearCacheWithUrl(request->finalRequestUrl);
    }
    response->returnCode = -1000;
  };
  if (!response->responseDict) {
    if (request && request->isReadingCache) {
      // A stored reply that cannot be read is deleted, not read again at every start.
      if (response->replyRefusal != ReplyRefusal::kNone && response->replyRefusal != ReplyRefusal::kEmpty) {
        clearCacheWithUrl(request->finalRequestUrl);
      }
      // The code is 0 although responseDict is null, so whoever handles a cache read must test the
      // dictionary as well as the code.
      response->returnCode = 0;
    } else {
      refuse();
      if (response->httpStatus >= 400) {
        // An error page (HTML for a 500) is the status's doing, not a fault of the reply's format.
        response->failureReason = "HTTP status " + std::to_string(response->httpStatus);
      } else if (response->replyRefusal != ReplyRefusal::kNone) {
        response->failureReason = DataParser::describe(response->replyRefusal);
      } else {
        response->failureReason = response->oriResponseString ? "malformed reply (not a JSON object)" : "empty reply";
      }
    }
    return response;
  }
  const auto& reply = *response->responseDict;
  const std::string state = JsonReading::text(reply, "state");
  response->state = JsonReading::integerOfText(state);
  if (state == "0") {
    response->returnCode = 0;
  } else {
    refuse();
    response->failureReason = "the service refused the request (state \"" + state.substr(0, 16) + "\")";
    const auto* message = JsonReading::member(&reply, "message");
    // The server's own message replaces the general text only for states 201 to 499: state 300
    // shows it, state 500 keeps kServerFailText.
    if (!state.empty() && response->state >= 201 && response->state <= 499 && message && !message->is_null()) {
      response->errorInfo = JsonReading::text(message);
    }
  }
  // An object in "content" takes the place of the envelope: {"state":"0","content":{"a":1}} leaves
  // {"a":1} in responseDict. If content is an array, text or absent, the whole envelope stays, so
  // parsers must expect either shape.
  const auto* content = JsonReading::member(&reply, "content");
  if (content && content->is_object()) {
    // Shares the parsed reply instead of copying the content out of it.
    std::shared_ptr<const nlohmann::ordered_json> data(response->responseDict, content);
    if (const auto* page = JsonReading::member(data.get(), "page"); page && page->is_object() && request) {
      const std::string cur = JsonReading::text(*page, "curpage");
      const std::string total = JsonReading::text(*page, "totalpage");
      // A number that reads as empty text leaves the request's earlier value as it was.
      if (!cur.empty()) request->page = static_cast<int32_t>(JsonReading::integerOfText(cur));
      if (!total.empty()) request->totalPage = static_cast<int32_t>(JsonReading::integerOfText(total));
    }
    response->responseDict = std::move(data);
  }
  return response;
}

void DataCenter::mainParserReturnData(const ResponsePtr& response) {
  const auto& request = response->requestItem;
  // Without a parseMethod the response ends here and neither handler is called.
  if (!request || !request->parseMethod) return;
  if (request->targetCenterParser) {
    // targetCenterParser runs first, and parseMethod receives its result instead of the raw
    // response.
    request->parseMethod(request->targetCenterParser(response));
  } else {
    request->parseMethod(response);
  }
}

void DataCenter::sendSuccessResponseData(const ResponsePtr& response) { deliver(response, true); }
void DataCenter::sendFailResponseData(const ResponsePtr& response) { deliver(response, false); }

void DataCenter::deliver(const ResponsePtr& response, bool success) {
  if (!response || !response->requestItem) return;
  const auto& request = response->requestItem;
  if (request->isCancelled) {
    DataCenterDebugLog(4, "%d 已取消 当前请求状态:%d  ", static_cast<int>(request->requestId.load()),
                       request->requestState.load());
    return;
  }
  // Made before the hop, so the handler gets its own item rather than the one the calling parser
  // still holds.
  auto copy = ResponseItem::simpleResponseItemWithResponseItemData(*response);
  Dispatch::onMain([request, copy, success] {
    // The operation may still be ending on its worker: the request leaves the scheduler's
    // lists now, before the caller can send an equal one from its callback.
    NetworkManager::sharedNetManager().requestAnswered(request);
    // Read on the main thread too: a cancel made after the hop is honoured.
    const auto target = request->delegateTarget();
    const ResponseHandler& handler = success ? request->requestSuccessSEL : request->requestFailSEL;
    // A drop here leaves only a log line. requestAnswered has already run, so the scheduler is
    // told of the answer either way.
    if (request->isCancelled || !target || !handler) {
      DataCenterDebugLog(5, "target 无法响应 %s", success ? "requestSuccessSEL" : "requestFailSEL");
      return;
    }
    DataCenterDebugLog(5, "target 调用 %s", success ? "requestSuccessSEL" : "requestFailSEL");
    handler(copy);
  });
}

void DataCenter::cancelDataRequest(const std::shared_ptr<void>& target) {
  NetworkManager::sharedNetManager().cancelDataRequest(target);
}

void DataCenter::cancelDataRequestWithRequestID(int32_t requestId) {
  NetworkManager::sharedNetManager().cancelDataRequestWithRequestID(requestId);
}

bool DataCenter::checkNetIsEnable() { return NetworkManager::sharedNetManager().checkNetIsEnable(); }
void DataCenter::clearCache() { NetworkManager::sharedNetManager().clearCache(); }
void DataCenter::clearCacheWithUrl(const std::string& url) {
  // parseReturnData passes both of its URLs without testing them, so an empty one is dropped here.
  if (!url.empty()) NetworkManager::sharedNetManager().clearHttpCacheWithUrl(url);
}
void DataCenter::clearCacheWithRequestItem(const RequestPtr& item) {
  if (item) clearCacheWithUrl(item->finalRequestUrl);
}
void DataCenter::clearCacheWithResponseItem(const ResponsePtr& response) {
  if (response) clearCacheWithRequestItem(response->requestItem);
}
std::string DataCenter::getReturnCodeDesc(int32_t code) { return NetworkManager::getReturnCodeDesc(code); }
void DataCenter::configDebugLogLv(int level) { NetworkManager::configDebugLogLv(level); }

// Compares with fixed spellings and trims nothing: "{ }" counts as empty, "{  }" with two spaces
// does not. Absent text counts as empty.
bool DataCenter::isEmptyResponse(const std::optional<std::string>& text) {
  if (!text) return true;
  for (const char* empty : {"{}", "[]", "{ }", "[ ]", "()", "( )"}) {
    if (*text == empty) return true;
  }
  return false;
}

bool DataCenter::isErrorResponse(const std::optional<std::string>& text) {
  // Absent text gives false here and true in isEmptyResponse, so a missing reply is empty but not
  // an error.
  if (!text) return false;
  for (const char* error : {"[null]", "{null}", "null", "(null)"}) {
    if (*text == error) return true;
  }
  return false;
}
