/*
 * Sends one receipt check through DataCenter_IAP and hands its outcome to the callback given to
 * start(), with sent_ telling cancel() whether a request is still out.
 */
#include "recharge/QVIAPOperation.h"

#include "dataservice/DataCenter.h"
#include "platform/FaultPoint.h"
#include "platform/WeakCallback.h"

QVIAPOperation::~QVIAPOperation() = default;

void QVIAPOperation::start(Answer answer) {
  answer_ = std::move(answer);
  sent_ = true;
  const auto self = shared_from_this();
  const ReceiptCheck check{
      currentIAPItem_.iap_certificate,   currentIAPItem_.iap_productId,
      currentIAPItem_.iap_qvCertificate, DataCenter_IAP::environmentType(currentIAPItem_.iap_certificate),
      currentIAPItem_.iap_productType,   currentIAPItem_.iap_transId};
  // Success and failure both arrive in answered(), where outcomeOf() tells them apart by the
  // response.
  DataCenter_IAP::sendIAPCompletedNoticeWithEntrySlip(check, self, platform::bindWeak(self, &QVIAPOperation::answered),
                                                      platform::bindWeak(self, &QVIAPOperation::answered));
  platform::faultPoint("iap.resend.sent");
}

void QVIAPOperation::cancel() {
  answer_ = nullptr;
  if (sent_) DataCenter::sharedDataCenter().cancelDataRequest(shared_from_this());
  sent_ = false;
}

void QVIAPOperation::answered(const ResponsePtr& response) {
  sent_ = false;
  // Moved out and cleared before the call, so the callback can start this task again without its
  // new answer_ being wiped.
  auto answer = std::move(answer_);
  answer_ = nullptr;
  if (answer) answer(*this, DataCenter_IAP::outcomeOf(response));
}
