#pragma once

#include <functional>
#include <memory>

#include "recharge/DataCenter_IAP.h"
#include "recharge/IAPItem.h"

// One resend task of the purchase manager: sends the receipt check of one stored row and
// reports the outcome once. A task dropped or cancelled before its answer cancels its request
// and reports nothing. Main thread only (it only queues the request; the data service works
// off the main thread and answers on it).
class QVIAPOperation : public std::enable_shared_from_this<QVIAPOperation> {
 public:
  using Answer = std::function<void(QVIAPOperation& task, ReceiptCheckOutcome outcome)>;

  explicit QVIAPOperation(IAPItem item) : currentIAPItem_(std::move(item)) {}
  ~QVIAPOperation();

  void start(Answer answer);
  void cancel();
  const IAPItem& currentIAPItem() const { return currentIAPItem_; }

 private:
  void answered(const ResponsePtr& response);

  IAPItem currentIAPItem_;
  Answer answer_;
  bool sent_ = false;
};
