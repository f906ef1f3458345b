/*
 * Keeps one order string between begin() and the take() or end() that clears it; main-thread
 * asserts stand in for a lock on that shared state.
 */
#include "platform/WalletPaymentWait.h"

#include "platform/MainThread.h"

namespace platform {

namespace {
constexpr char kResultKey[] = "result";

bool namesOrder(const WalletResult& result, const std::string& order) {
  const auto it = result.find(kResultKey);
  if (it == result.end() || order.empty()) return false;
  const std::string& text = it->second;
  if (text.compare(0, order.size(), order) != 0) return false;
  // The match must stop at the end of the text or at "&": for order "a=1", "a=1&b=2" passes and
  // "a=12" does not.
  return text.size() == order.size() || text[order.size()] == '&';
}
}  // namespace

WalletPaymentWait& WalletPaymentWait::shared() {
  static WalletPaymentWait wait;
  return wait;
}

void WalletPaymentWait::begin(const std::string& order) {
  KUV_ASSERT_MAIN_THREAD();
  order_ = order;
}

void WalletPaymentWait::end(const std::string& order) {
  KUV_ASSERT_MAIN_THREAD();
  // An end() for an order that begin() has since replaced leaves the newer wait alone.
  if (order_ == order) order_.reset();
}

WalletPaymentWait::Verdict WalletPaymentWait::take(const WalletResult& result) {
  KUV_ASSERT_MAIN_THREAD();
  if (!order_) return Verdict::kNothingWaits;
  // A mismatch keeps order_, so the right result can still be taken later.
  if (!namesOrder(result, *order_)) return Verdict::kOtherOrder;
  order_.reset();
  return Verdict::kTaken;
}

const char* describe(WalletPaymentWait::Verdict verdict) {
  switch (verdict) {
    case WalletPaymentWait::Verdict::kTaken:
      return "taken";
    case WalletPaymentWait::Verdict::kNothingWaits:
      return "no payment waits for it";
    case WalletPaymentWait::Verdict::kOtherOrder:
      return "it does not answer the waiting payment's order";
  }
  return "?";
}

}  // namespace platform
