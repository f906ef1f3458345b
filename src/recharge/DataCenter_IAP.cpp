/*
 * Submits a receipt check as a form and sorts the reply into accepted, refused or transport
 * failure. parseIAPReturnData writes returnCode and state on the response; the send callback picks
 * success or failure from returnCode, and outcomeOf needs both fields to tell a refusal from a
 * reply that never arrived or could not be read.
 */
#include "recharge/DataCenter_IAP.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "dataservice/CatalogueRequest.h"
#include "dataservice/DataCenter.h"
#include "dataservice/JsonReading.h"
#include "foundation/Base64Additions.h"
#include "foundation/Utf8.h"

namespace {

constexpr char kServerFailText[] = "服务器连接失败,请稍候重试";
// A JSON answer whose state is no number still came from the service: it is a refusal.
constexpr int64_t kUnreadableState = -1;

}  // namespace

bool DataCenter_IAP::isAcceptedState(int64_t state) {
  return std::find(std::begin(kAcceptedStates), std::end(kAcceptedStates), state) != std::end(kAcceptedStates);
}

// Searches for the quoted word with its semicolon, as a property-list text writes it; a receipt
// without it, even an empty one, gives "1".
std::string DataCenter_IAP::environmentType(const std::string& receipt) {
  return receipt.find("\"Sandbox\";") != std::string::npos ? "0" : "1";
}

std::string DataCenter_IAP::receiptText(const std::vector<uint8_t>& bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Valid UTF-8 passes unchanged; other bytes are encoded as Base64 so that the form field stays
  // text.
  if (utf8::isValid(raw)) return std::string(raw);
  return base64EncodedData(raw, false);
}

ResponsePtr DataCenter_IAP::parseIAPReturnData(const ResponsePtr& response) {
  if (!response) return response;
  const auto& request = response->requestItem;
  // Failure is the starting value, so a path that does not set returnCode to 0 ends as a failure.
  response->returnCode = -1000;
  response->errorInfo = kServerFailText;
  if (!response->responseDict || !response->responseDict->is_object()) {
    auto& center = DataCenter::sharedDataCenter();
    if (request) {
      center.clearCacheWithUrl(request->requestUrl);
      center.clearCacheWithUrl(request->finalRequestUrl);
    }
    if (response->failureReason.empty()) response->failureReason = "malformed reply (not a JSON object)";
    // Zero together with a failing returnCode is what outcomeOf reads as a transport failure.
    response->state = 0;
    return response;
  }
  const auto& reply = *response->responseDict;
  const std::string state = JsonReading::text(reply, "state");
  // Digits only: "204" is numeric, while "-5", "20x" and an empty text become kUnreadableState,
  // which is non-zero and so counts as a refusal.
  const bool numeric =
      !state.empty() && std::all_of(state.begin(), state.end(), [](char c) { return c >= '0' && c <= '9'; });
  response->state = numeric ? JsonReading::integerOfText(state) : kUnreadableState;
  if (state == "0") {
    response->returnCode = 0;
  } else if (numeric && response->state >= 201 && response->state <= 504) {
    if (const auto* message = JsonReading::member(&reply, "message"); message && !message->is_null()) {
      response->errorInfo = JsonReading::text(message);
    }
    // Accepted states are honoured only within 201 to 504; the message, if there is one, is kept
    // in errorInfo either way.
    if (isAcceptedState(response->state)) response->returnCode = 0;
  }
  if (response->returnCode != 0) {
    response->failureReason = "the service refused the receipt (state \"" + state.substr(0, 16) + "\")";
  }
  const auto* content = JsonReading::member(&reply, "content");
  if (content && content->is_object()) {
    // The new pointer shares ownership of the whole reply but points at its "content" member, so
    // nothing is copied and the enclosing object stays alive. Without a content object the whole
    // reply remains.
    response->responseDict = std::shared_ptr<const nlohmann::ordered_json>(response->responseDict, content);
  }
  return response;
}

ReceiptCheckOutcome DataCenter_IAP::outcomeOf(const ResponsePtr& response) {
  if (!response) return ReceiptCheckOutcome::kTransportFailure;
  // Tested before state, because an accepted reply with state "0" also has state 0.
  if (response->returnCode == 0) return ReceiptCheckOutcome::kAccepted;
  return response->state != 0 ? ReceiptCheckOutcome::kRefused : ReceiptCheckOutcome::kTransportFailure;
}

int32_t DataCenter_IAP::sendIAPCompletedNoticeWithEntrySlip(const ReceiptCheck& check, Target target,
                                                            ResponseHandler successSEL, ResponseHandler failSEL) {
  auto item = CatalogueRequest::makeWithParser(
      CatalogueRequest::urlWithPath("system/checkreceipt.do"), std::move(target), std::move(successSEL),
      std::move(failSEL),
      [](const ResponsePtr& r) {
        auto& center = DataCenter::sharedDataCenter();
        if (r->returnCode == 0) {
          center.sendSuccessResponseData(r);
        } else {
          center.sendFailResponseData(r);
        }
      },
      2);
  // Supplies the returnCode that the callback above branches on.
  item->targetCenterParser = parseIAPReturnData;
  // A receipt check changes state on the service: never answered from a stored reply.
  item->cachePolicy = 0;
  StringDict form;
  form.set("receipt", check.receipt);
  form.set("product_id", check.productId);
  form.set("orderno", check.orderNo);
  form.set("environment", check.environment);
  form.set("ptype", check.productType);
  form.set("trans_id", check.transId);
  item->postParamDict = form;
  return CatalogueRequest::send(item);
}
