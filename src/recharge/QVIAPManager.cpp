/*
 * Takes a purchase from the product request to a confirmed receipt, and resends the receipts still
 * unconfirmed. purchase() asks the store for the product, keeps the pending order and adds the
 * payment; the queue brings the transaction back to completeTransaction(), storePaid() writes its
 * row and sendEntrySlipToServer() sends it. checkUncompletedIAP() starts a separate pass over the
 * stored rows, which resendAnswered() moves from row to row. The two paths share the table but
 * have their own flags, isPurchasing_ and isChecking_, so both may run at once.
 */
#include "recharge/QVIAPManager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>

#include "dataservice/DataCenter.h"
#include "dataservice/NetConfiguration.h"
#include "platform/ApplicationNotifications.h"
#include "platform/FaultPoint.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/RechargeUser.h"

using platform::SKPaymentQueue;
using platform::SKPaymentTransactionState;
using platform::SKTransactionPtr;

// A paid transaction on its way to the table and the service.
struct QVIAPManager::Paid {
  // Carried through the callbacks because the transaction is finished only at their end.
  SKTransactionPtr transaction;
  IAPItem item;
  bool ofThisPurchase = false;  // the purchase this run started and whose completion waits
};

namespace {

// Planning and cancelling the retry must use this same name, or an old timer would survive.
constexpr char kRetryName[] = "iapRetryPass";

// Six decimals from "%f": one and a half seconds past the epoch gives "1.500000".
std::string nowStamp() {
  const double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  char text[64];
  std::snprintf(text, sizeof text, "%f", seconds);
  return text;
}

// `accepted` is true or false for the first send of the purchase this run started, and empty when
// any other send is accepted.
void postIAPSuccess(std::optional<bool> accepted) {
  platform::NotificationCenter::defaultCenter().post(IAPSuccessNotification, accepted);
}

}  // namespace

std::shared_ptr<QVIAPManager> QVIAPManager::sharedInstance() {
  static const std::shared_ptr<QVIAPManager> instance = make(PaymentAmountManager::sharedInstance());
  return instance;
}

std::shared_ptr<QVIAPManager> QVIAPManager::make(std::shared_ptr<PaymentAmountManager> priceList) {
  auto manager = std::make_shared<QVIAPManager>();
  manager->priceList_ = std::move(priceList);
  manager->iapDBCenter_ = DBCenter_IAP::make();
  // The table must be in place before the queue gets its observer, since a delivered transaction
  // goes straight to it. Both calls also need the shared pointer made above, as they use
  // shared_from_this() and weak_from_this().
  manager->initialStore();
  manager->observeTriggers();
  return manager;
}

QVIAPManager::~QVIAPManager() = default;

std::optional<std::string> QVIAPManager::textForCode(int32_t code) {
  // A number outside the enum matches no case and ends at nullopt, as kPaid does.
  switch (static_cast<QVIAPErrorType>(code)) {
    case QVIAPErrorType::kNoProduct:
      return "商品不存在";
    case QVIAPErrorType::kNoOrder:
      return "商品订单不存在";
    case QVIAPErrorType::kBusy:
      return "正在进行其他付费操作";
    case QVIAPErrorType::kCannotPay:
      return "暂时无法交易";
    case QVIAPErrorType::kProductNotOffered:
      return "商品信息不存在";
    case QVIAPErrorType::kCancelled:
      return "用户取消付费";
    case QVIAPErrorType::kFailed:
      return "付费失败";
    case QVIAPErrorType::kRequestFailed:
      return "请求付费超时";
    case QVIAPErrorType::kPaid:
      break;
  }
  return std::nullopt;
}

void QVIAPManager::initialStore() { SKPaymentQueue::defaultQueue().addTransactionObserver(shared_from_this()); }

void QVIAPManager::observeTriggers() {
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<QVIAPManager> weak = weak_from_this();
  // Wraps a member function as an observer that does nothing once the manager is gone.
  auto on = [weak](void (QVIAPManager::*fn)()) {
    return [weak, fn](const platform::Notification&) {
      if (const auto self = weak.lock()) (self.get()->*fn)();
    };
  };
  observations_.push_back(center.observe(platform::UIApplicationWillEnterForegroundNotification, nullptr,
                                         on(&QVIAPManager::checkUncompletedIAP)));
  // Going to the background drops the pass and the planned retry. No position has to be kept: the
  // return to the foreground reads the rows afresh from the table.
  observations_.push_back(
      center.observe(platform::UIApplicationDidEnterBackgroundNotification, nullptr, on(&QVIAPManager::stopOperation)));
  observations_.push_back(
      center.observe(platform::UIApplicationWillTerminateNotification, nullptr, on(&QVIAPManager::stopOperation)));
  observations_.push_back(
      center.observe(NetEnvironmentChangedNotification, nullptr, on(&QVIAPManager::netEnvironmentChanged)));
}

void QVIAPManager::close() {
  SKPaymentQueue::defaultQueue().removeTransactionObserver(this);
  stopOperation();
  observations_.clear();
  if (productsRequest_) productsRequest_->cancel();
  DataCenter::sharedDataCenter().cancelDataRequest(shared_from_this());
}

bool QVIAPManager::canMakePurchase() const { return SKPaymentQueue::canMakePayments(); }

void QVIAPManager::netEnvironmentChanged() {
  if (NetConfiguration::sharedNetConfig().checkNetIsEnable()) {
    checkUncompletedIAP();
  } else {
    stopOperation();
  }
}

// ---- Purchase ----------------------------------------------------------------------------------

void QVIAPManager::purchase(const std::string& productId, const std::string& qvEntrySlip,
                            const std::string& productType, Completion completed) {
  // A call while a purchase runs is refused without touching the running purchase's
  // completion, which still gets that purchase's result.
  if (isPurchasing_) {
    if (completed) completed(static_cast<int32_t>(QVIAPErrorType::kBusy), productId);
    return;
  }
  qvIAPErrorType_ = 0;
  purchaseProductionBlock_ = std::move(completed);
  // Used before isPurchasing_ is set, so a refused call leaves the manager free. It reports the
  // argument, because productionId_ may still name the previous purchase.
  const auto refuse = [&](QVIAPErrorType code) {
    qvIAPErrorType_ = static_cast<int32_t>(code);
    const auto held = purchaseProductionBlock_;
    if (held) held(qvIAPErrorType_, productId);
  };
  if (productId.empty()) return refuse(QVIAPErrorType::kNoProduct);
  if (qvEntrySlip.empty()) return refuse(QVIAPErrorType::kNoOrder);
  kuvEntrySlip_ = qvEntrySlip;
  productionId_ = productId;
  productType_ = productType;
  // Set before the request, which may end the purchase at once with kCannotPay; set afterwards,
  // the flag would stay up and later purchases would get kBusy.
  isPurchasing_ = true;
  requestProductData();
}

void QVIAPManager::report(QVIAPErrorType code) {
  qvIAPErrorType_ = static_cast<int32_t>(code);
  const auto held = purchaseProductionBlock_;  // a copy: the completion may start a new purchase
  if (held) held(qvIAPErrorType_, productionId_);
}

void QVIAPManager::endPurchase(QVIAPErrorType code) {
  // Cleared before the completion runs, so a purchase started from inside it is not refused as
  // busy.
  isPurchasing_ = false;
  report(code);
}

void QVIAPManager::requestProductData() {
  if (!canMakePurchase()) return endPurchase(QVIAPErrorType::kCannotPay);
  productsRequest_ = platform::SKProductsRequest::initWithProductIdentifiers({productionId_});
  productsRequest_->setDelegate(weak_from_this());
  productsRequest_->start();
}

void QVIAPManager::productsRequestDidReceiveResponse(platform::SKProductsRequest& /*request*/,
                                                     const platform::SKProductsResponse& response) {
  productsRequest_.reset();
  // A late answer must not add a payment when no purchase is under way.
  if (!isPurchasing_) return;
  if (response.products.empty()) return endPurchase(QVIAPErrorType::kProductNotOffered);
  // One identifier was asked for, so the first product is taken.
  const auto product = response.products.front();
  // The order is kept before the store hears of the payment: a paid transaction that a crash
  // leaves unfinished is matched to it at the next start.
  const IAPPendingOrder order{productionId_, kuvEntrySlip_, productType_, rechargeUserId()};
  iapDBCenter_->savePendingOrder(order, [product, order](bool stored) {
    // The payment goes ahead even so: while this run lasts, kuvEntrySlip_ still holds the order
    // number for completeTransaction(). Only a later run would lack it.
    if (!stored) platform::Log::error("iap: the pending order %s could not be kept", order.orderNo.c_str());
    platform::faultPoint("iap.pending.saved");
    SKPaymentQueue::defaultQueue().addPayment(platform::SKPayment::paymentWithProduct(product));
  });
}

void QVIAPManager::requestDidFailWithError(platform::SKProductsRequest& /*request*/,
                                           const platform::SKError& /*error*/) {
  productsRequest_.reset();
  if (isPurchasing_) endPurchase(QVIAPErrorType::kRequestFailed);
}

void QVIAPManager::paymentQueueUpdatedTransactions(SKPaymentQueue& /*queue*/,
                                                   const std::vector<SKTransactionPtr>& transactions) {
  for (const auto& transaction : transactions) {
    switch (transaction->transactionState) {
      case SKPaymentTransactionState::kPurchased:
        completeTransaction(transaction);
        break;
      case SKPaymentTransactionState::kFailed:
        failedTransaction(transaction);
        break;
      default:
        break;  // purchasing, deferred, restored: left alone
    }
  }
}

void QVIAPManager::failedTransaction(const SKTransactionPtr& transaction) {
  const std::string& productId = transaction->payment.productIdentifier;
  // A failure is tied to the running purchase by product id. For any other product the transaction
  // is just finished, and no completion is called.
  if (isPurchasing_ && productId == productionId_) {
    const bool cancelled = transaction->error && transaction->error->code == platform::SKErrorCode::kPaymentCancelled;
    // Done before endPurchase(), whose completion may start a new purchase and overwrite these
    // members.
    iapDBCenter_->removePendingOrder({productionId_, kuvEntrySlip_, productType_, ""}, {});
    endPurchase(cancelled ? QVIAPErrorType::kCancelled : QVIAPErrorType::kFailed);
  }
  // Finished in every case: a failed payment has no receipt to keep, and left unfinished it would
  // stay in the queue.
  SKPaymentQueue::defaultQueue().finishTransaction(*transaction);
}

void QVIAPManager::completeTransaction(const SKTransactionPtr& transaction) {
  platform::faultPoint("iap.transaction.received");
  Paid paid;
  paid.transaction = transaction;
  IAPItem& item = paid.item;
  // The original id wins when there is one: with original "100" and own id "200" the row holds
  // "100". A missing or empty original falls back to "200".
  item.iap_transId = transaction->originalTransactionIdentifier.value_or("");
  if (item.iap_transId.empty()) item.iap_transId = transaction->transactionIdentifier;
  item.iap_certificate = DataCenter_IAP::receiptText(transaction->transactionReceipt);
  item.iap_productId = transaction->payment.productIdentifier;
  // A first assumption for a transaction delivered again: the user of now may not be the one who
  // paid, so a pending order's user id replaces it below.
  item.iap_userId = rechargeUserId();
  item.iap_timestamp = nowStamp();
  // The running purchase still has its order number and type in memory, so neither the table nor
  // the price list is asked.
  if (isPurchasing_ && item.iap_productId == productionId_) {
    paid.ofThisPurchase = true;
    item.iap_qvCertificate = kuvEntrySlip_;
    item.iap_productType = productType_;
    return storePaid(paid);
  }
  // Delivered again (left unfinished by an earlier run): stored already, explained by a
  // pending order, or typed by the price list.
  const std::weak_ptr<QVIAPManager> weak = weak_from_this();
  iapDBCenter_->hasItemWithCertificate(item.iap_certificate, [weak, paid](bool stored) mutable {
    const auto self = weak.lock();
    if (!self) return;
    // The row already holds the receipt, so a resend pass will deliver it; only the finish was
    // missing.
    if (stored) return SKPaymentQueue::defaultQueue().finishTransaction(*paid.transaction);
    self->iapDBCenter_->pendingOrderForProduct(
        paid.item.iap_productId, [weak, paid](std::optional<IAPPendingOrder> order) mutable {
          const auto self = weak.lock();
          if (!self) return;
          if (order) {
            paid.item.iap_qvCertificate = order->orderNo;
            paid.item.iap_productType = order->productType;
            // An order kept without a user id leaves the current user in place.
            if (!order->userId.empty()) paid.item.iap_userId = order->userId;
            return self->storePaid(paid);
          }
          // Tried at once with the held price list and, if that fails, once more after its next
          // answer. True means the item was handed to storePaid(); false means nothing was stored
          // and the transaction stays unfinished. The order number stays "", as no order explains
          // this payment.
          auto typed = [weak, paid]() mutable {
            const auto self = weak.lock();
            if (!self) return false;
            const auto type =
                self->priceList_ ? self->priceList_->productTypeOf(paid.item.iap_productId) : std::nullopt;
            if (!type) return false;
            paid.item.iap_productType = *type;
            self->storePaid(paid);
            return true;
          };
          if (typed()) return;
          if (!self->priceList_) return;
          self->priceList_->afterNextAnswer([typed, id = paid.transaction->transactionIdentifier]() mutable {
            // Without its type the transaction stays unfinished; the store delivers it again.
            if (!typed()) platform::Log::error("iap: paid transaction %s has no known product type yet", id.c_str());
          });
        });
  });
}

void QVIAPManager::storePaid(const Paid& paid) {
  const std::weak_ptr<QVIAPManager> weak = weak_from_this();
  iapDBCenter_->insertIAPUncompletedItem(paid.item, [weak, paid](bool stored) {
    const auto self = weak.lock();
    if (!self) return;
    platform::faultPoint("iap.row.stored");
    if (stored) {
      // Only now may the pending order go: the stored row carries its number from here on. Removed
      // earlier, a crash in between would leave the payment without its order.
      self->iapDBCenter_->removePendingOrder({paid.item.iap_productId, paid.item.iap_qvCertificate, "", ""}, {});
    } else {
      // The receipt itself is never logged.
      platform::Log::error("iap: paid transaction %s of order %s could not be stored; it stays unfinished",
                           paid.item.iap_transId.c_str(), paid.item.iap_qvCertificate.c_str());
    }
    // The buyer has paid whether or not the row could be written, so the code is kPaid in both
    // cases.
    if (paid.ofThisPurchase) self->endPurchase(QVIAPErrorType::kPaid);
    // Finishing must follow storing. If the process ends between the two, the store delivers the
    // transaction again and hasItemWithCertificate() finds the row; in the reverse order the
    // receipt could be lost.
    if (stored) {
      SKPaymentQueue::defaultQueue().finishTransaction(*paid.transaction);
      platform::faultPoint("iap.transaction.finished");
    }
    // Sent even without a row; `rowStored` tells the answer handler whether the transaction still
    // has to be finished.
    self->sendEntrySlipToServer(paid, stored);
  });
}

void QVIAPManager::sendEntrySlipToServer(const Paid& paid, bool rowStored) {
  const IAPItem& item = paid.item;
  const ReceiptCheck check{item.iap_certificate,   item.iap_productId,
                           item.iap_qvCertificate, DataCenter_IAP::environmentType(item.iap_certificate),
                           item.iap_productType,   item.iap_transId};
  const auto self = shared_from_this();
  DataCenter_IAP::sendIAPCompletedNoticeWithEntrySlip(
      check, self,
      platform::bindWeak(self,
                         [paid, rowStored](QVIAPManager& manager, const ResponsePtr&) {
                           platform::faultPoint("iap.check.accepted");
                           // Without a row the transaction was left unfinished as the only copy of
                           // the receipt. The service has it now, so it can be finished.
                           if (!rowStored) SKPaymentQueue::defaultQueue().finishTransaction(*paid.transaction);
                           manager.deleteRow(paid.item);
                           postIAPSuccess(paid.ofThisPurchase ? std::optional<bool>(true) : std::nullopt);
                         }),
      platform::bindWeak(self, [paid](QVIAPManager& /*manager*/, const ResponsePtr&) {
        // Reached for a refusal and for a transport failure alike. Nothing is deleted and no retry
        // is planned here: a stored row waits for the next pass, an unstored receipt for the
        // store's next delivery.
        if (paid.ofThisPurchase) postIAPSuccess(false);
      }));
  platform::faultPoint("iap.check.sent");
}

void QVIAPManager::deleteRow(const IAPItem& item) {
  // Only the two ids are captured for the log, which keeps the receipt text out of it.
  iapDBCenter_->deleteIAPCompletedItem(item, [order = item.iap_qvCertificate, trans = item.iap_transId](bool deleted) {
    if (deleted) {
      platform::Log::info("iap: receipt of order \"%s\" (transaction %s) confirmed; its row is deleted", order.c_str(),
                          trans.c_str());
      platform::faultPoint("iap.row.deleted");
    } else {
      // The row will be sent again by a later pass, where the service's "already known" states
      // count as accepted and lead back here.
      platform::Log::error("iap: the row of order \"%s\" could not be deleted", order.c_str());
    }
  });
}

// ---- Resend passes -----------------------------------------------------------------------------

void QVIAPManager::checkUncompletedIAP() {
  dropOrphanPendingOrders();  // needs no network
  if (isChecking_) return;
  if (!NetConfiguration::sharedNetConfig().checkNetIsEnable()) return;
  // Set before the table is read, since the rows arrive later and a second call in between must
  // not start a second pass.
  isChecking_ = true;
  passLeftRows_ = false;
  // This pass takes the place of a planned retry, which would otherwise fire as well.
  platform::RunLoop::main().cancelPerforms(this, kRetryName);
  plannedRetry_.reset();
  const std::weak_ptr<QVIAPManager> weak = weak_from_this();
  iapDBCenter_->localIAPUncompletedList([weak](std::optional<std::vector<IAPItem>> rows) {
    const auto self = weak.lock();
    // stopOperation() may have run while the table was being read; the rows are then dropped.
    if (!self || !self->isChecking_) return;
    // A failed read ends the pass just as an empty table does: no retry is planned and the next
    // wait is back at 30 seconds.
    if (!rows || rows->empty()) {
      self->isChecking_ = false;
      self->nextRetryDelay_ = kFirstRetryDelay;
      return;
    }
    self->unCompletedList_ = std::move(*rows);
    self->startSendIAPCertificateOperation();
  });
}

void QVIAPManager::dropOrphanPendingOrders() {
  const std::weak_ptr<QVIAPManager> weak = weak_from_this();
  iapDBCenter_->pendingOrders([weak](std::optional<std::vector<IAPPendingOrder>> orders) {
    const auto self = weak.lock();
    if (!self || !orders) return;
    // Read now, on main, where the queue and the purchase under way change: an order whose
    // product has an unfinished transaction is what matches that transaction to its order.
    std::set<std::string> claimed;
    for (const auto& transaction : SKPaymentQueue::defaultQueue().transactions()) {
      claimed.insert(transaction->payment.productIdentifier);
    }
    // The payment of a purchase under way may not be in the queue yet, so its product is claimed
    // by hand.
    if (self->isPurchasing_) claimed.insert(self->productionId_);
    for (const auto& order : *orders) {
      // With pending orders for A and B and an unfinished transaction for A only, A is kept and B
      // is dropped.
      if (claimed.count(order.productId) != 0) continue;
      // By product and order: a newer order of the same product made meanwhile stays.
      self->iapDBCenter_->removePendingOrder(order, [order](bool removed) {
        if (removed) {
          platform::Log::info("iap: order \"%s\" of %s was never paid; its pending row is dropped",
                              order.orderNo.c_str(), order.productId.c_str());
        } else {
          platform::Log::error("iap: the pending row of order \"%s\" could not be dropped", order.orderNo.c_str());
        }
      });
    }
  });
}

// Sends one row per call; resendAnswered() removes it from the list and calls again. An empty list
// means that every row was answered, and passLeftRows_ then decides in endPass() whether a retry
// follows.
void QVIAPManager::startSendIAPCertificateOperation() {
  if (!isChecking_) return;
  if (unCompletedList_.empty()) return endPass(false);
  runningTask_ = std::make_shared<QVIAPOperation>(unCompletedList_.front());
  runningTask_->start(platform::bindWeak(weak_from_this(), &QVIAPManager::resendAnswered));
}

void QVIAPManager::resendAnswered(QVIAPOperation& task, ReceiptCheckOutcome outcome) {
  // Ignores the answer of a task that was stopped or replaced, so that it cannot move a newer pass
  // on.
  if (!runningTask_ || &task != runningTask_.get()) return;
  // Held in a local until the end: `task` refers to this object, and starting the next row assigns
  // runningTask_, which could destroy it while it is still in use.
  const auto finished = std::move(runningTask_);
  runningTask_.reset();
  const IAPItem item = finished->currentIAPItem();
  const auto drop = [&] {
    // Searched by value over all fields, and only the first equal row is removed. A row left at
    // the front would be sent again without end.
    const auto it = std::find(unCompletedList_.begin(), unCompletedList_.end(), item);
    if (it != unCompletedList_.end()) unCompletedList_.erase(it);
  };
  switch (outcome) {
    case ReceiptCheckOutcome::kAccepted:
      platform::faultPoint("iap.resend.accepted");
      // The pass does not wait for the deletion; the list in memory is what moves it on.
      deleteRow(item);
      drop();
      postIAPSuccess(std::nullopt);
      return startSendIAPCertificateOperation();
    case ReceiptCheckOutcome::kRefused:
      // One refused receipt does not hold up the others; it stays stored.
      platform::Log::warn("iap: the service refused the receipt of order \"%s\"; it stays stored",
                          item.iap_qvCertificate.c_str());
      passLeftRows_ = true;
      drop();
      return startSendIAPCertificateOperation();
    case ReceiptCheckOutcome::kTransportFailure:
      // The list is left as it is, since the next pass reads the rows again from the table.
      return endPass(true);
  }
}

void QVIAPManager::endPass(bool transportFailed) {
  isChecking_ = false;
  if (runningTask_) {
    runningTask_->cancel();
    runningTask_.reset();
  }
  if (transportFailed || passLeftRows_) {
    planRetry();
  } else {
    // Nothing was left behind, so a later failure starts again from the shortest wait.
    nextRetryDelay_ = kFirstRetryDelay;
  }
}

// Uses the current wait, then doubles it for the next time: 30, 60, 120, 240, 480 and 960 seconds,
// then 1800, because 1920 is over the limit of 30 minutes.
void QVIAPManager::planRetry() {
  plannedRetry_ = nextRetryDelay_;
  platform::RunLoop::main().cancelPerforms(this, kRetryName);
  platform::RunLoop::main().performAfterDelay(shared_from_this(), kRetryName, nextRetryDelay_, [](QVIAPManager& self) {
    // Cleared here because checkUncompletedIAP() may return early, for example without a network,
    // and plannedRetry() would then still report a wait that is over.
    self.plannedRetry_.reset();
    self.checkUncompletedIAP();
  });
  nextRetryDelay_ = std::min<platform::Duration>(nextRetryDelay_ * 2, kLongestRetryDelay);
}

void QVIAPManager::stopOperation() {
  // Also voids a table read under way, whose callback checks this flag. nextRetryDelay_ is not
  // reset, so stopping does not shorten the back-off. The rows stay in the table, and a new pass
  // needs a new call of checkUncompletedIAP().
  isChecking_ = false;
  if (runningTask_) {
    runningTask_->cancel();
    runningTask_.reset();
  }
  platform::RunLoop::main().cancelPerforms(this, kRetryName);
  plannedRetry_.reset();
}
