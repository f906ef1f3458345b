/*
 * Builds the catalogue's requests, sends them through the shared data center and settles each
 * parsed reply. An operation composes its URL with urlWithPath and q, wraps its model builder with
 * make and passes the item to send. When the reply is parsed, finish runs that builder and routes
 * the response to the success or the failure side.
 */
#include "dataservice/CatalogueRequest.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"
#include "dataservice/NetConfiguration.h"
#include "foundation/PercentEncoding.h"

std::string CatalogueRequest::urlWithPath(const std::string& path) {
  const auto config = NetConfiguration::sharedNetConfig().configItem();
  const std::string base = config.base_url.value_or(NetConfiguration::defaultBaseUrl());
  return base + "/" + path;
}

std::string CatalogueRequest::q(const std::string& value) { return percentEncodeComponent(value); }

RequestPtr CatalogueRequest::makeWithParser(const std::string& url, DataCenter::Target target, ResponseHandler success,
                                            ResponseHandler fail, ResponseHandler parser, int32_t method) {
  auto item = std::make_shared<RequestItem>();
  item->httpMethodType = method;
  item->setDelegateTarget(std::move(target));
  item->requestSuccessSEL = std::move(success);
  item->requestFailSEL = std::move(fail);
  // The envelope parser (targetCenterParser) is the facade's by default.
  item->targetCenter = &DataCenter::sharedDataCenter();
  item->requestUrl = url;
  item->parseMethod = std::move(parser);
  return item;
}

RequestPtr CatalogueRequest::make(const std::string& url, DataCenter::Target target, ResponseHandler success,
                                  ResponseHandler fail, Builder builder, int32_t method) {
  // The builder moves into the parser lambda, so it lives as long as the item and not just for
  // this call.
  return makeWithParser(
      url, std::move(target), std::move(success), std::move(fail),
      [builder = std::move(builder)](const ResponsePtr& r) { finish(r, builder); }, method);
}

int32_t CatalogueRequest::send(const RequestPtr& item, bool readLocalCache) {
  auto& center = DataCenter::sharedDataCenter();
  if (readLocalCache) {
    // The caller gets 0 whatever the stored reply holds; the outcome comes through the callables.
    center.sendGetLocalCacheWithRequestItem(item);
    return 0;
  }
  return center.sendRequestWithRequestItem(item);
}

void CatalogueRequest::finish(const ResponsePtr& response, const Builder& builder) {
  auto& center = DataCenter::sharedDataCenter();
  if (!response) return;
  if (response->returnCode != 0) {
    center.sendFailResponseData(response);
    return;
  }
  if (response->responseDict && builder) {
    // An existing list is kept, so the builder appends to it. Without a data object the response
    // still counts as a success.
    if (!response->returnDataArray) response->returnDataArray = std::make_shared<std::vector<std::any>>();
    builder(*response->responseDict, *response->returnDataArray);
  }
  center.sendSuccessResponseData(response);
}

const CatalogueRequest::Json* CatalogueRequest::listOf(const Json& data, const char* key) {
  const Json* list = JsonReading::member(&data, key);
  // The pointer refers into `data` and is valid only while that object lives.
  if (!list || !list->is_array() || list->empty()) return nullptr;
  return list;
}
