#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ObserverToken.h"
#include "platform/ui/Control.h"
#include "platform/ui/Label.h"
#include "screens/BaseUIWebViewController.h"
#include "screens/CommandAlertView.h"

class QVIAPManager;

// What the recharge page reported last.
enum class RechargePageType : int32_t { kNothing = 0, kInAppPurchase = 1, kPaymentResult = 2, kSubmitted = 3 };

// A recharge web page of the service (a wallet web payment, a bank-card page, an activity's
// order page) that reports through in-app links: it can start an in-app purchase of an order
// it placed, open another page, and say that the payment succeeded, failed, was submitted or
// is back at its first page. The screen shows the outcome, announces it and decides what back
// and close do. Links act only while the page shown is on a host of the service or a payment
// provider's return page (RechargeSettings); elsewhere they are ordinary navigation.
// Layout "RechargeViewController". Main thread only.
class RechargeViewController : public BaseUIWebViewController, public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "RechargeViewController";
  static constexpr int64_t kSuccessAlertTag = 10;

  // The given page (`rechargeType` 0: coins of a typed amount, 1: a fixed amount).
  static std::shared_ptr<RechargeViewController> make(int32_t rechargeType, const std::string& customUrl,
                                                      const std::string& roomId, bool isImmutable,
                                                      const std::string& amount,
                                                      std::shared_ptr<QVIAPManager> iapManager = nullptr);
  // The configured recharge page.
  static std::shared_ptr<RechargeViewController> make(int32_t rechargeType,
                                                      std::shared_ptr<QVIAPManager> iapManager = nullptr);
  RechargeViewController() : BaseUIWebViewController(kLayoutName) {}

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillDisappear(bool animated) override;

  // Loads the given page, or the configured one with "?type=" (empty: "1").
  void reloadWebViewWithRechargeType(const std::string& type);
  void backButtonEvent(platform::ui::Control& sender);
  void closeButtonEvent(platform::ui::Control& sender);

  bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                  platform::ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void didFailLoadWithError(platform::ui::WebView& webView, const platform::ui::WebError& error) override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  [[nodiscard]] int32_t rechargeType() const { return rechargeType_; }
  [[nodiscard]] RechargePageType pageType() const { return pageType_; }
  [[nodiscard]] bool isSuccess() const { return isSuccess_; }
  [[nodiscard]] bool isInitialPage() const { return isInitialPage_; }
  [[nodiscard]] bool locked() const { return locked_; }
  [[nodiscard]] const std::string& currentRechargeType() const { return currentRechargeType_; }

  std::shared_ptr<platform::ui::View> contentBgView;
  std::shared_ptr<platform::ui::Label> rechargeTitle;

 private:
  void observeReceipts();
  bool linksActHere() const;
  void actOnLink(const std::string& action, const std::map<std::string, std::string>& keys);
  void reportPaymentResult(bool paid);
  void clickToIap(const std::string& productId, const std::string& entrySlip, const std::string& productType);
  void iapSuccessNotice(const std::optional<bool>& accepted);
  void lockView();
  void unlockView();
  void leave();

  std::shared_ptr<QVIAPManager> iapManager_;
  int32_t rechargeType_ = 0;
  int32_t rechargeUrlType_ = 0;
  std::string customUrl_;
  std::string roomID_;
  bool isImmutable_ = false;
  std::string rechargeAmount_;
  std::string currentRechargeType_;
  RechargePageType pageType_ = RechargePageType::kNothing;
  bool isSuccess_ = false;
  bool isInitialPage_ = true;
  bool locked_ = false;
  platform::ObserverToken iapSuccess_;
};
