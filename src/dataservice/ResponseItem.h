#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/DataParser.h"
#include "dataservice/RequestItem.h"

// What a parser and, as a copy, every callback receives.
class ResponseItem {
 public:
  using Json = nlohmann::ordered_json;

  ResponseItem();

  // A response with the code's text as errorInfo, the bytes as text and, when the
  // bytes read as a JSON object, that object as responseDict; bytes that could not be
  // read leave their reason in replyRefusal.
  static ResponsePtr responseItemWithRequestItem(const RequestPtr& request, int32_t returnCode,
                                                 const std::optional<std::string>& responseJSONData);
  // The copy handed to a caller: the same request, code, text, state, new count and
  // the same list of models and the failure's reason; without the reply and its JSON.
  static ResponsePtr simpleResponseItemWithResponseItemData(const ResponseItem& response);

  std::optional<std::string> oriResponseString;  // none when the reply was not UTF-8
  std::shared_ptr<const Json> responseDict;      // null when none
  RequestPtr requestItem;
  int64_t newCount = 0;
  std::shared_ptr<std::vector<std::any>> returnDataArray;
  int32_t returnCode = 0;
  std::string errorInfo;
  bool hasUpdate = false;
  int64_t state = 0;
  // Why the bytes of the reply were not read (kNone also when there were none).
  ReplyRefusal replyRefusal = ReplyRefusal::kNone;
  // What failed and why, in plain words for logs and the headless client ("time-out",
  // "reply too large (over 4194304 bytes)"); empty when nothing failed. errorInfo stays
  // the text shown to the user.
  std::string failureReason;
  // The HTTP status of the exchange; 0 when none was received or the reply came from the store.
  int httpStatus = 0;
};
