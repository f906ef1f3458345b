#include "platform/PaymentKits.h"

#include "platform/MainThread.h"
#include "platform/ReturnURL.h"
#include "platform/RunLoop.h"

namespace platform {

namespace {

constexpr char kPaid[] = "9000";
constexpr char kCancelled[] = "6001";
constexpr char kFailed[] = "4000";
constexpr char kReturnHost[] = "safepay";

// The slot is a function-local static, built on first use, so it is ready even for a caller that
// runs during static initialisation.
std::shared_ptr<AlipayWalletKit>& walletSlot() {
  static std::shared_ptr<AlipayWalletKit> kit;
  return kit;
}
std::shared_ptr<UPPayPlugin>& pluginSlot() {
  static std::shared_ptr<UPPayPlugin> plugin;
  return plugin;
}

// A wallet that asks, settles and answers; shared by both kits' stand-ins.
class StandInWalletKit : public AlipayWalletKit {
 public:
  explicit StandInWalletKit(KitStandIn standIn) : standIn_(std::move(standIn)) {}
  void payOrder(const std::string& order, const std::string& fromScheme, Callback callback) override {
    KUV_ASSERT_MAIN_THREAD();
    // The answer keeps its own copy of the stand-in: a kit replaced meanwhile still answers.
    // As the wallet's own result, "result" carries the order it answers (and, paid, its success).
    auto answer = [returnToApp = standIn_.returnToApp, fromScheme, order,
                   callback = std::move(callback)](const char* status) {
      // For the order "a=1", a paid result carries a=1&success="true"; a cancelled or failed one
      // carries just a=1.
      const std::string paidMark = std::string(status) == kPaid ? "&success=\"true\"" : "";
      const WalletResult result{{"resultStatus", status}, {"memo", ""}, {"result", order + paidMark}};
      // The return URL takes precedence: when returnToApp is set, the callback is not called, so
      // the caller has to read the result from the URL.
      if (returnToApp) {
        returnToApp(returnURL(fromScheme, result));
      } else if (callback) {
        callback(result);
      }
    };
    // With nobody to ask, the failure is delivered before payOrder() returns.
    if (!standIn_.confirm) return answer(kFailed);
    standIn_.confirm("支付宝", order, [settle = standIn_.settle, order, answer](bool pay) {
      if (!pay) return answer(kCancelled);
      // Without a provider to tell, the payer's approval alone counts as paid.
      if (!settle) return answer(kPaid);
      settle("支付宝", order, [answer](bool paid) { answer(paid ? kPaid : kFailed); });
    });
  }

 private:
  KitStandIn standIn_;
};

class StandInCardPlugin : public UPPayPlugin {
 public:
  explicit StandInCardPlugin(KitStandIn standIn) : standIn_(std::move(standIn)) {}
  bool startPay(const std::string& order, const std::string& /*mode*/,
                std::weak_ptr<UPPayPluginDelegate> delegate) override {
    KUV_ASSERT_MAIN_THREAD();
    // The delegate is locked only when the answer arrives; if it has gone by then, the answer is
    // dropped.
    auto answer = [delegate](const std::string& result) {
      if (const auto d = delegate.lock()) d->UPPayPluginResult(result);
    };
    if (!standIn_.confirm) {
      answer("fail");
      // Still true, because the failure has already reached the delegate; false is what
      // NoCardPlugin returns when there is no plugin.
      return true;
    }
    standIn_.confirm("银联", order, [settle = standIn_.settle, order, answer](bool pay) {
      if (!pay) return answer("cancel");
      if (!settle) return answer("success");
      settle("银联", order, [answer](bool paid) { answer(paid ? "success" : "fail"); });
    });
    return true;
  }

 private:
  KitStandIn standIn_;
};

// Without an installed kit every payment fails, as on a device without the kit.
class NoWalletKit : public AlipayWalletKit {
 public:
  void payOrder(const std::string&, const std::string&, Callback callback) override {
    if (callback) callback(WalletResult{{"resultStatus", kFailed}});
  }
};
class NoCardPlugin : public UPPayPlugin {
 public:
  bool startPay(const std::string&, const std::string&, std::weak_ptr<UPPayPluginDelegate> delegate) override {
    // Posted rather than called directly, so the delegate hears "fail" only after startPay() has
    // returned false to its caller.
    RunLoop::main().postAsync([delegate] {
      if (const auto d = delegate.lock()) d->UPPayPluginResult("fail");
    });
    return false;
  }
};

}  // namespace

std::shared_ptr<AlipayWalletKit> AlipayWalletKit::shared() {
  // Filled on demand, so the result is never null; after setShared(nullptr), the next call
  // installs the failing kit again.
  if (!walletSlot()) walletSlot() = std::make_shared<NoWalletKit>();
  return walletSlot();
}
void AlipayWalletKit::setShared(std::shared_ptr<AlipayWalletKit> kit) { walletSlot() = std::move(kit); }

std::optional<WalletResult> AlipayWalletKit::resultFromReturnURL(const std::string& url) {
  const auto parsed = ReturnURL::parse(url);
  // A URL that does not parse, names another host or has no fields gives no result, so other
  // incoming URLs can be told apart from a payment answer.
  if (!parsed || parsed->host != kReturnHost || parsed->fields.empty()) return std::nullopt;
  return parsed->fields;
}

std::string AlipayWalletKit::returnURL(const std::string& scheme, const WalletResult& result) {
  return ReturnURL{scheme, kReturnHost, result}.text();
}

std::shared_ptr<UPPayPlugin> UPPayPlugin::shared() {
  if (!pluginSlot()) pluginSlot() = std::make_shared<NoCardPlugin>();
  return pluginSlot();
}
void UPPayPlugin::setShared(std::shared_ptr<UPPayPlugin> plugin) { pluginSlot() = std::move(plugin); }

std::shared_ptr<AlipayWalletKit> makeStandInWalletKit(KitStandIn standIn) {
  return std::make_shared<StandInWalletKit>(std::move(standIn));
}
std::shared_ptr<UPPayPlugin> makeStandInCardPlugin(KitStandIn standIn) {
  return std::make_shared<StandInCardPlugin>(std::move(standIn));
}

void FakeWalletKit::payOrder(const std::string& order, const std::string& fromScheme, Callback callback) {
  orders.push_back(order);
  schemes.push_back(fromScheme);
  // An empty callback is queued too, which keeps one entry per payment and the answers in step
  // with orders.
  pending_.push_back(std::move(callback));
}

bool FakeWalletKit::answer(const std::optional<WalletResult>& result) {
  if (pending_.empty()) return false;
  auto callback = std::move(pending_.front());
  // Removed before the callback runs, so a callback that starts another payment appends to a
  // consistent queue.
  pending_.erase(pending_.begin());
  if (callback) callback(result);
  return true;
}

bool FakeCardPlugin::startPay(const std::string& order, const std::string& mode,
                              std::weak_ptr<UPPayPluginDelegate> delegate) {
  orders.push_back(order);
  modes.push_back(mode);
  pending_.push_back(std::move(delegate));
  return true;
}

bool FakeCardPlugin::answer(const std::string& result) {
  if (pending_.empty()) return false;
  const auto delegate = pending_.front().lock();
  // The entry is used up even if its delegate has gone; the return value only says that a payment
  // was waiting.
  pending_.erase(pending_.begin());
  if (delegate) delegate->UPPayPluginResult(result);
  return true;
}

}  // namespace platform
