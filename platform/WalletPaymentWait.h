#pragma once

#include <optional>
#include <string>

#include "platform/PaymentKits.h"

namespace platform {

// The wallet payment that waits for its answer, and the rule its return address must pass. Any
// program can open the client's wallet return scheme, so a return is taken only while a payment
// waits, only once, and only when its result names that payment's order: the wallet's "result"
// text is the order string it was handed, alone or followed by "&" and the wallet's own fields.
// Everything else is refused with the reason. One payment waits at a time (a newer one replaces
// it). Main thread only.
class WalletPaymentWait {
 public:
  enum class Verdict { kTaken, kNothingWaits, kOtherOrder };

  static WalletPaymentWait& shared();

  // `order` was handed to the wallet.
  void begin(const std::string& order);
  // The wallet answered `order` through the kit's callback: its return address is no longer due.
  void end(const std::string& order);
  // Whether `result` answers the waiting payment; taking it ends the wait.
  [[nodiscard]] Verdict take(const WalletResult& result);
  [[nodiscard]] bool waiting() const { return order_.has_value(); }

 private:
  std::optional<std::string> order_;
};

// The reason a verdict gives, for the log.
const char* describe(WalletPaymentWait::Verdict verdict);

}  // namespace platform
