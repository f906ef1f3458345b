#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The store's records, as its clients see them (values; a transaction is shared immutable).

// One product the store sells.
struct SKProduct {
  std::string productIdentifier;
  std::string price;  // as the store shows it; empty when unknown
};

// A request to pay for one product.
struct SKPayment {
  std::string productIdentifier;
  int32_t quantity = 1;

  static SKPayment paymentWithProduct(const SKProduct& product) { return SKPayment{product.productIdentifier, 1}; }
};

// The store's states of a transaction; the wire values of the phone store.
enum class SKPaymentTransactionState : int32_t {
  kPurchasing = 0,  // the user is being asked
  kPurchased = 1,   // paid; stays in the queue until finished
  kFailed = 2,      // not paid; stays in the queue until finished
  kRestored = 3,
  kDeferred = 4,  // waits for someone else's approval
};

// Error codes of a failed transaction (the phone store's values).
enum class SKErrorCode : int32_t {
  kUnknown = 0,
  kClientInvalid = 1,
  kPaymentCancelled = 2,
  kPaymentInvalid = 3,
  kPaymentNotAllowed = 4,
};

struct SKError {
  SKErrorCode code = SKErrorCode::kUnknown;
  std::string description;
};

struct SKPaymentTransaction {
  std::string transactionIdentifier;
  SKPaymentTransactionState transactionState = SKPaymentTransactionState::kPurchasing;
  SKPayment payment;
  // The transaction this one restores; none for a first purchase.
  std::optional<std::string> originalTransactionIdentifier;
  // The store's receipt of a paid transaction, as bytes (its format is the store's).
  std::vector<uint8_t> transactionReceipt;
  std::optional<SKError> error;
  int64_t transactionDateMs = 0;
};

using SKTransactionPtr = std::shared_ptr<const SKPaymentTransaction>;

}  // namespace platform
