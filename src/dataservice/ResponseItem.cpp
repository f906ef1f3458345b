/*
 * Turns a return code and an optional reply text into the response that answers a request. The
 * text is parsed once, giving both the JSON and the reason for any refusal. A lighter copy can
 * then carry the outcome on without the parsed reply.
 */
#include "dataservice/ResponseItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/DataParser.h"
#include "dataservice/NetworkManager.h"

ResponseItem::ResponseItem() : returnDataArray(std::make_shared<std::vector<std::any>>()) {}

ResponsePtr ResponseItem::responseItemWithRequestItem(const RequestPtr& request, int32_t returnCode,
                                                      const std::optional<std::string>& responseJSONData) {
  auto response = std::make_shared<ResponseItem>();
  response->requestItem = request;
  response->returnCode = returnCode;
  response->errorInfo = NetworkManager::getReturnCodeDesc(returnCode);
  if (returnCode != 0) response->failureReason = NetworkManager::failureReasonOf(returnCode);
  if (!responseJSONData) return response;
  ReplyRefusal refusal = ReplyRefusal::kNone;
  auto json = DataParser::parseOpenAPIResult(*responseJSONData, &refusal);
  response->replyRefusal = refusal;
  // The text of the reply, when it is UTF-8 within the size limit.
  if (refusal != ReplyRefusal::kTooLarge && refusal != ReplyRefusal::kNotUtf8) {
    response->oriResponseString = *responseJSONData;
  }
  // JSON that is not an object, such as [1,2], is not put into responseDict.
  if (json && json->is_object()) response->responseDict = std::make_shared<const Json>(std::move(*json));
  return response;
}

// The copy shares returnDataArray with its source, so a change to the array shows in both. The
// reply text, responseDict and replyRefusal are not carried over.
ResponsePtr ResponseItem::simpleResponseItemWithResponseItemData(const ResponseItem& response) {
  auto copy = std::make_shared<ResponseItem>();
  copy->newCount = response.newCount;
  copy->requestItem = response.requestItem;
  copy->errorInfo = response.errorInfo;
  copy->returnCode = response.returnCode;
  copy->returnDataArray = response.returnDataArray;
  copy->state = response.state;
  copy->failureReason = response.failureReason;
  copy->httpStatus = response.httpStatus;
  return copy;
}
