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
  if (responseJSONData && DataParser::isUtf8(*responseJSONData)) response->oriResponseString = *responseJSONData;
  if (responseJSONData) {
    auto json = DataParser::parseOpenAPIResult(*responseJSONData);
    if (json && json->is_object()) response->responseDict = std::make_shared<const Json>(std::move(*json));
  }
  return response;
}

ResponsePtr ResponseItem::simpleResponseItemWithResponseItemData(const ResponseItem& response) {
  auto copy = std::make_shared<ResponseItem>();
  copy->newCount = response.newCount;
  copy->requestItem = response.requestItem;
  copy->errorInfo = response.errorInfo;
  copy->returnCode = response.returnCode;
  copy->returnDataArray = response.returnDataArray;
  copy->state = response.state;
  return copy;
}
