#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The outside payment kits the recharge screens hand orders to: the wallet's payment kit and
// the bank-card payment plugin. Only their contracts are relied on: an order string made by
// the service goes in, one result comes out on the main thread.

// The wallet's result dictionary: "resultStatus" ("9000" paid, "6001" cancelled, "4000"
// failed), "memo", "result" (the order string it answers, then the wallet's own fields).
using WalletResult = std::map<std::string, std::string>;

class AlipayWalletKit {
 public:
  virtual ~AlipayWalletKit() = default;
  using Callback = std::function<void(const std::optional<WalletResult>& result)>;

  // The kit in use; none installed: every payment answers "4000" at once.
  static std::shared_ptr<AlipayWalletKit> shared();
  static void setShared(std::shared_ptr<AlipayWalletKit> kit);

  // Pays `order`; the wallet app returns to the client through `fromScheme`. The result comes
  // to `callback`, or, when the payment ended inside the wallet app, as a return URL.
  virtual void payOrder(const std::string& order, const std::string& fromScheme, Callback callback) = 0;
  // The result a return URL "<scheme>://safepay/?k=v&..." carries (values percent-encoded);
  // none for another host or a URL without a result.
  static std::optional<WalletResult> resultFromReturnURL(const std::string& url);
  // The return URL carrying `result` for `scheme`.
  static std::string returnURL(const std::string& scheme, const WalletResult& result);
};

// The card plugin's one answer: "success", "fail" or "cancel".
class UPPayPluginDelegate {
 public:
  virtual ~UPPayPluginDelegate() = default;
  virtual void UPPayPluginResult(const std::string& result) = 0;
};

class UPPayPlugin {
 public:
  virtual ~UPPayPlugin() = default;
  // The plugin in use; none installed: every payment answers "fail" on a later turn.
  static std::shared_ptr<UPPayPlugin> shared();
  static void setShared(std::shared_ptr<UPPayPlugin> plugin);
  // Starts paying `order` in `mode` ("00": the production service); answers once to `delegate`.
  virtual bool startPay(const std::string& order, const std::string& mode,
                        std::weak_ptr<UPPayPluginDelegate> delegate) = 0;
};

// The stand-in kits: each asks whoever pays to confirm (a dialog on the desktop, a script
// headless), then tells the provider (`settle`: the loopback service credits the order) and
// answers as the real kit would. A wallet "installed" answers through the return URL handed to
// `returnToApp` (the application's incoming URL); otherwise through the callback.
struct KitStandIn {
  // Asks to pay `order` with the kit named `kitName`; `decide(true)` pays.
  std::function<void(const std::string& kitName, const std::string& order, std::function<void(bool pay)> decide)>
      confirm;
  // Tells the provider that `order` was paid; `done(true)` when the provider took it.
  std::function<void(const std::string& kitName, const std::string& order, std::function<void(bool paid)> done)> settle;
  // Hands a return URL back to the application; empty: the wallet answers through its callback.
  std::function<void(const std::string& url)> returnToApp;
};
std::shared_ptr<AlipayWalletKit> makeStandInWalletKit(KitStandIn standIn);
std::shared_ptr<UPPayPlugin> makeStandInCardPlugin(KitStandIn standIn);

// Kits for tests: they record each call and answer when told, on the calling thread.
class FakeWalletKit : public AlipayWalletKit {
 public:
  void payOrder(const std::string& order, const std::string& fromScheme, Callback callback) override;
  // Answers the oldest unanswered payment; false when none waits.
  bool answer(const std::optional<WalletResult>& result);
  std::vector<std::string> orders;
  std::vector<std::string> schemes;

 private:
  std::vector<Callback> pending_;
};

class FakeCardPlugin : public UPPayPlugin {
 public:
  bool startPay(const std::string& order, const std::string& mode,
                std::weak_ptr<UPPayPluginDelegate> delegate) override;
  bool answer(const std::string& result);
  std::vector<std::string> orders;
  std::vector<std::string> modes;

 private:
  std::vector<std::weak_ptr<UPPayPluginDelegate>> pending_;
};

}  // namespace platform
