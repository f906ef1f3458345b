// Any bytes as a service's reply, through the reply path: reading the body (size, UTF-8,
// nesting, JSON) and the envelope ("state", "message", "content", "page"). Nothing may crash
// or recurse without bound, and the outcome must keep its promises: a refused body has no
// JSON, the quick check agrees with the parse, a failed envelope carries a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "dataservice/DataCenter.h"
#include "dataservice/DataParser.h"
#include "dataservice/ResponseItem.h"
#include "platform/AppFolders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool sandboxed = [] {
    // A refused reply clears its stored copy: keep those file operations in a private folder.
    const auto root = std::filesystem::temp_directory_path() / "reply_envelope_fuzz";
    platform::AppFolders::setSandboxRoot(root);
    return true;
  }();
  (void)sandboxed;
  const std::string body(reinterpret_cast<const char*>(data), size);

  ReplyRefusal why = ReplyRefusal::kNone;
  const auto json = DataParser::parseOpenAPIResult(body, &why);
  if (json.has_value() != (why == ReplyRefusal::kNone)) abort();
  if (DataParser::refusalOf(body) != why) abort();

  auto request = std::make_shared<RequestItem>();
  request->requestUrl = "http://127.0.0.1:9/fuzz.do";
  request->finalRequestUrl = request->requestUrl;
  auto response = ResponseItem::responseItemWithRequestItem(request, 0, body);
  if (response->replyRefusal != why) abort();
  if (why != ReplyRefusal::kNone && response->responseDict) abort();
  DataCenter::sharedDataCenter().parseReturnData(response);
  if (response->returnCode != 0 && response->returnCode != -1000) abort();
  if (response->returnCode != 0 && response->failureReason.empty()) abort();
  if (response->returnCode == 0 && !response->responseDict) abort();
  return 0;
}
