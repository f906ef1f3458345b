/*
 * Answers payment confirmations from a script, a default or later by hand.
 */
#include "platform/PaymentConfirmer.h"

namespace platform {

void ScriptedPaymentConfirmer::confirm(const SKPayment& payment, const SKProduct& /*product*/,
                                       std::function<void(PaymentDecision)> decide) {
  ++asked_;
  lastProduct_ = payment.productIdentifier;
  if (!script_.empty()) {
    const PaymentDecision next = script_.front();
    // Popped before decide runs, so a confirm() made inside it takes the next decision.
    script_.pop_front();
    decide(next);
  } else if (defaultDecision_) {
    decide(*defaultDecision_);
  } else {
    pending_ = std::move(decide);
  }
}

bool ScriptedPaymentConfirmer::answerPending(PaymentDecision decision) {
  if (!pending_) return false;
  auto decide = std::move(pending_);
  // Cleared before decide runs, which may itself leave a new payment waiting.
  pending_ = nullptr;
  decide(decision);
  return true;
}

}  // namespace platform
