#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataservice/CatalogueArea.h"
#include "dataservice/ResponseItem.h"

// The receipt check of the in-app purchase, an addition to the data service: POST
// "system/checkreceipt.do" with its own reply envelope, in which some refusals count as
// accepted (the service has the receipt already).
struct ReceiptCheck {
  std::string receipt;
  std::string productId;
  std::string orderNo;
  std::string environment;  // "0" sandbox, "1" production
  std::string productType;
  std::string transId;
};

enum class ReceiptCheckOutcome {
  kAccepted,          // the service has the receipt: its row goes
  kRefused,           // the service answered and refused it: the row stays
  kTransportFailure,  // no readable answer (no network, time-out, not JSON): try again later
};

class DataCenter_IAP : public CatalogueArea {
 public:
  // The answers' states that count as accepted: "0", and the service's "already known" states.
  static constexpr int64_t kAcceptedStates[] = {0, 201, 202, 203, 501, 502, 503, 504};
  static bool isAcceptedState(int64_t state);

  static int32_t sendIAPCompletedNoticeWithEntrySlip(const ReceiptCheck& check, Target target,
                                                     ResponseHandler successSEL, ResponseHandler failSEL);
  // The envelope of this request only: returnCode 0 for an accepted state, else -1000.
  static ResponsePtr parseIAPReturnData(const ResponsePtr& response);
  // How a failed answer failed.
  static ReceiptCheckOutcome outcomeOf(const ResponsePtr& response);

  // "0" when the receipt text holds `"Sandbox";`, else "1".
  static std::string environmentType(const std::string& receipt);
  // The receipt bytes as they are stored and sent: the text itself when it is UTF-8, else its
  // base64.
  static std::string receiptText(const std::vector<uint8_t>& bytes);
};
