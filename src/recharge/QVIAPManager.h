#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ObserverToken.h"
#include "platform/SKPaymentQueue.h"
#include "platform/SKProductsRequest.h"
#include "recharge/DBCenter_IAP.h"
#include "recharge/QVIAPOperation.h"

class PaymentAmountManager;

// The purchase result codes, as the completion receives them.
enum class QVIAPErrorType : int32_t {
  kPaid = 0,               // paid; the receipt is stored and sent for checking
  kNoProduct = 1,          // "商品不存在"
  kNoOrder = 2,            // "商品订单不存在"
  kBusy = 3,               // "正在进行其他付费操作"
  kCannotPay = 4,          // "暂时无法交易"
  kProductNotOffered = 5,  // "商品信息不存在"
  kCancelled = 6,          // "用户取消付费"
  kFailed = 7,             // "付费失败"
  kRequestFailed = 8,      // "请求付费超时"
};

// The single owner of the store's in-app purchase. A purchase is never lost:
// - the order number and type are kept in a pending row before the payment goes to the store,
//   so a paid transaction that a crash left unfinished is matched to its order;
// - a paid transaction is finished only after its receipt row is stored (or the service
//   accepted its receipt); until then the store delivers it again at every start;
// - a row stays until the service accepts its receipt; resend passes (at start, on the return
//   to the foreground, when the network comes back, when a purchase screen opens, and on a
//   back-off timer while rows remain) send the rows one at a time: a refusal keeps its row and
//   the pass goes on, a transport failure ends the pass;
// - each pass first drops the pending orders that no unfinished store transaction can still
//   claim (a process ended between keeping an order and adding its payment leaves one); the
//   order of a purchase under way is kept.
// Main thread only: calls, store callbacks, answers and notifications; the table's statements
// run on its own queue.
class QVIAPManager : public platform::SKPaymentTransactionObserver,
                     public platform::SKProductsRequestDelegate,
                     public std::enable_shared_from_this<QVIAPManager> {
 public:
  using Completion = std::function<void(int32_t code, const std::string& productId)>;

  // The first and longest wait of the retry timer, doubled after each pass that left rows.
  static constexpr platform::Duration kFirstRetryDelay = std::chrono::seconds(30);
  static constexpr platform::Duration kLongestRetryDelay = std::chrono::minutes(30);

  static std::shared_ptr<QVIAPManager> sharedInstance();
  // A manager of its own over the current sandbox's table and the default store queue, with
  // the given price list (tests; a new process). It becomes the queue's observer.
  static std::shared_ptr<QVIAPManager> make(std::shared_ptr<PaymentAmountManager> priceList);
  ~QVIAPManager() override;

  void purchase(const std::string& productId, const std::string& qvEntrySlip, const std::string& productType,
                Completion completed);
  void checkUncompletedIAP();
  void stopOperation();
  void netEnvironmentChanged();
  bool canMakePurchase() const;
  // The text a purchase screen shows for a failure code (1 to 8); none for others.
  static std::optional<std::string> textForCode(int32_t code);

  bool isPurchasing() const { return isPurchasing_; }
  bool isChecking() const { return isChecking_; }
  int32_t qvIAPErrorType() const { return qvIAPErrorType_; }
  const std::shared_ptr<DBCenter_IAP>& iapDBCenter() const { return iapDBCenter_; }
  // The wait before the next retry pass, when one is planned.
  std::optional<platform::Duration> plannedRetry() const { return plannedRetry_; }

  // Teardown: no longer the store's observer, pass stopped, notifications dropped.
  void close();

  // Store callbacks.
  void paymentQueueUpdatedTransactions(platform::SKPaymentQueue& queue,
                                       const std::vector<platform::SKTransactionPtr>& transactions) override;
  void productsRequestDidReceiveResponse(platform::SKProductsRequest& request,
                                         const platform::SKProductsResponse& response) override;
  void requestDidFailWithError(platform::SKProductsRequest& request, const platform::SKError& error) override;

  QVIAPManager() = default;  // through make()

 private:
  struct Paid;
  void initialStore();
  void observeTriggers();
  void report(QVIAPErrorType code);
  void endPurchase(QVIAPErrorType code);
  void requestProductData();
  void failedTransaction(const platform::SKTransactionPtr& transaction);
  void completeTransaction(const platform::SKTransactionPtr& transaction);
  void storePaid(const Paid& paid);
  void sendEntrySlipToServer(const Paid& paid, bool rowStored);
  void deleteRow(const IAPItem& item);
  void dropOrphanPendingOrders();
  void startSendIAPCertificateOperation();
  void resendAnswered(QVIAPOperation& task, ReceiptCheckOutcome outcome);
  void endPass(bool transportFailed);
  void planRetry();

  std::shared_ptr<DBCenter_IAP> iapDBCenter_;
  std::shared_ptr<PaymentAmountManager> priceList_;
  bool isPurchasing_ = false;
  bool isChecking_ = false;
  int32_t qvIAPErrorType_ = 0;
  Completion purchaseProductionBlock_;
  std::string productionId_;
  std::string kuvEntrySlip_;
  std::string productType_;
  std::shared_ptr<platform::SKProductsRequest> productsRequest_;
  std::vector<IAPItem> unCompletedList_;
  std::shared_ptr<QVIAPOperation> runningTask_;
  bool passLeftRows_ = false;
  platform::Duration nextRetryDelay_ = kFirstRetryDelay;
  std::optional<platform::Duration> plannedRetry_;
  std::vector<platform::ObserverToken> observations_;
};
