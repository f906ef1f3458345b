#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/PaymentConfirmer.h"
#include "platform/SKPaymentTransaction.h"

namespace platform {

class SKPaymentQueue;

// Told of every change of a transaction, on the main thread.
class SKPaymentTransactionObserver {
 public:
  virtual ~SKPaymentTransactionObserver() = default;
  virtual void paymentQueueUpdatedTransactions(SKPaymentQueue& queue,
                                               const std::vector<SKTransactionPtr>& transactions) = 0;
};

// The store's payment queue, standing in for the phone store's with the same contract:
// - addPayment() asks the installed PaymentConfirmer; the transaction goes purchasing →
//   purchased (with a receipt), failed (cancelled: kPaymentCancelled) or deferred;
// - a purchased or failed transaction stays in the queue until finishTransaction(), across
//   restarts: the queue is kept in a file of its own (Library/StoreKit/payment-queue.json,
//   replaced whole and flushed before observers hear of a change), and a process killed
//   after a payment finds the transaction again; adding an observer delivers every
//   unfinished purchased, failed or deferred transaction to it;
// - a payment still being confirmed when the process ended was never approved and is gone.
// Main thread only; observers are held weakly and told on a later turn of the main loop.
// The queue follows the sandbox: its file is re-read when AppFolders' library folder changes.
class SKPaymentQueue {
 public:
  static SKPaymentQueue& defaultQueue();

  // True while a confirmer is installed (the device allows payments).
  static bool canMakePayments();
  void setConfirmer(std::shared_ptr<PaymentConfirmer> confirmer);

  // The products the store offers (id → price); none: every non-empty id, priced "".
  void setOfferedProducts(std::optional<std::map<std::string, std::string>> products);
  [[nodiscard]] std::optional<SKProduct> offeredProduct(const std::string& productIdentifier) const;

  // Makes the receipt bytes of a paid transaction (tests make receipts that are not text);
  // none: the store's own receipt text.
  using ReceiptMaker = std::function<std::vector<uint8_t>(const SKPaymentTransaction&)>;
  void setReceiptMaker(ReceiptMaker maker);

  void addTransactionObserver(const std::shared_ptr<SKPaymentTransactionObserver>& observer);
  void removeTransactionObserver(const SKPaymentTransactionObserver* observer);
  void addPayment(const SKPayment& payment);
  // Removes a purchased, failed or deferred transaction from the queue; a purchasing one is
  // left (it is not the client's to end).
  void finishTransaction(const SKPaymentTransaction& transaction);

  // The transactions not finished yet.
  std::vector<SKTransactionPtr> transactions();
  [[nodiscard]] std::filesystem::path queueFile() const;

  // Forgets the observers, confirmer, products and receipt maker (tests).
  void resetForTesting();

 private:
  SKPaymentQueue() = default;
  void loadIfSandboxChanged();
  bool save();
  void replace(const SKTransactionPtr& transaction);
  void tell(const std::vector<SKTransactionPtr>& changed,
            const std::vector<std::weak_ptr<SKPaymentTransactionObserver>>& to);
  void decided(const std::string& transactionIdentifier, PaymentDecision decision);

  std::filesystem::path loadedFrom_;
  std::vector<SKTransactionPtr> queue_;
  std::vector<std::weak_ptr<SKPaymentTransactionObserver>> observers_;
  std::shared_ptr<PaymentConfirmer> confirmer_;
  std::optional<std::map<std::string, std::string>> offered_;
  ReceiptMaker receiptMaker_;
};

// The store's receipt text of a paid transaction: the sandbox store's fields, one per line,
// among them "environment" = "Sandbox";, the product id and the transaction id.
std::vector<uint8_t> standInReceipt(const SKPaymentTransaction& transaction);

}  // namespace platform
