#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/SKPaymentTransaction.h"

namespace platform {

// What the user (or a script) answers when the store asks to confirm a payment.
enum class PaymentDecision { kApprove, kCancel, kFail, kDefer };

// Asks whoever pays whether a payment goes ahead. The store calls confirm() on the main thread
// and takes the first call of `decide` (on the main thread, at once or later) as the answer.
// The desktop build asks in a dialog; tests and the headless client answer by script.
class PaymentConfirmer {
 public:
  virtual ~PaymentConfirmer() = default;
  virtual void confirm(const SKPayment& payment, const SKProduct& product,
                       std::function<void(PaymentDecision)> decide) = 0;
};

// Answers from a script: queued decisions first, then the default (when set); with neither,
// the payment waits unanswered until answerPending() is called. Main thread only.
class ScriptedPaymentConfirmer : public PaymentConfirmer {
 public:
  explicit ScriptedPaymentConfirmer(std::optional<PaymentDecision> defaultDecision = std::nullopt)
      : defaultDecision_(defaultDecision) {}

  void push(PaymentDecision decision) { script_.push_back(decision); }
  // Answers the payment left waiting, if any; whether there was one.
  bool answerPending(PaymentDecision decision);
  [[nodiscard]] int asked() const { return asked_; }
  [[nodiscard]] const std::string& lastProduct() const { return lastProduct_; }

  void confirm(const SKPayment& payment, const SKProduct& product,
               std::function<void(PaymentDecision)> decide) override;

 private:
  std::optional<PaymentDecision> defaultDecision_;
  std::deque<PaymentDecision> script_;
  std::function<void(PaymentDecision)> pending_;
  int asked_ = 0;
  std::string lastProduct_;
};

}  // namespace platform
