#pragma once

#include <any>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "dataservice/DataCenter.h"

// The common steps of the request catalogue's operations: building the request,
// sending it or answering it from the stored reply, and the parser's envelope rule.
class CatalogueRequest {
 public:
  using Json = nlohmann::ordered_json;
  // Builds the models of a reply's data object into the result list.
  using Builder = std::function<void(const Json& data, std::vector<std::any>& out)>;

  // The configuration's base URL, "/", and `path`.
  static std::string urlWithPath(const std::string& path);
  // A value placed into a URL: percent-encoded, so that "&", "=", "#", "+" or "%"
  // stay inside the value.
  static std::string q(const std::string& value);

  // A request of `method` (1 GET, 2 POST) with the caller's target and callables and
  // `builder` as its parser. Cache policy 1 unless changed by the caller.
  static RequestPtr make(const std::string& url, DataCenter::Target target, ResponseHandler success,
                         ResponseHandler fail, Builder builder, int32_t method = 1);
  // Like make(), with a parser of its own that receives the response.
  static RequestPtr makeWithParser(const std::string& url, DataCenter::Target target, ResponseHandler success,
                                   ResponseHandler fail, ResponseHandler parser, int32_t method = 1);

  // Sends, or answers from the stored reply and returns 0 when `readLocalCache` is set.
  static int32_t send(const RequestPtr& item, bool readLocalCache = false);

  // The parser rule: a failed response goes to the fail callable; otherwise the models
  // built from the data object (when there is one) go to the success callable.
  static void finish(const ResponsePtr& response, const Builder& builder);

  // One model per element of data[key] when it is a non-empty list.
  template <typename Model, typename Make, typename J = Json>
  static void eachOf(const J& data, const char* key, std::vector<std::any>& out, Make make);
  static const Json* listOf(const Json& data, const char* key);
};

template <typename Model, typename Make, typename J>
void CatalogueRequest::eachOf(const J& data, const char* key, std::vector<std::any>& out, Make make) {
  const J* list = listOf(data, key);
  if (!list) return;
  for (const auto& element : *list) out.emplace_back(Model(make(element)));
}
