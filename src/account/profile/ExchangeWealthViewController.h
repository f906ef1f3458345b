#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "account/profile/ExchangeWealthView.h"
#include "platform/ObserverToken.h"
#include "screens/BaseUIViewController.h"

class ExchangeWealthViewController;

// What the exchange dialog tells its host. Held weakly; both do nothing by default.
class ExchangeWealthViewDelegate {
 public:
  virtual ~ExchangeWealthViewDelegate() = default;
  virtual void exchangeWealthViewController(ExchangeWealthViewController& /*dialog*/, int32_t /*inputCount*/) {}
  virtual void dismissExchangeWealthViewController(ExchangeWealthViewController& /*dialog*/) {}
};

// The bean-exchange dialog laid over its host as a child screen: the exchange panel centred
// (20 pt lower), raised above the keyboard while it shows; confirm hands the amount's whole
// value to the host, cancel asks the host to close it. Layout "ExchangeWealthViewController".
// Main thread only.
class ExchangeWealthViewController : public BaseUIViewController, public ExchangeWealthXibViewDelegate {
 public:
  static constexpr char kLayoutName[] = "ExchangeWealthViewController";
  static constexpr double kPanelLowering = 20;
  static constexpr double kKeyboardHeight = 216;
  static constexpr double kMoveSeconds = 0.35;

  // The dialog for `currency` (stored, not shown) and a bean balance of `totleCount`.
  static std::shared_ptr<ExchangeWealthViewController> initWithCurrency(const std::string& currency,
                                                                        int32_t totleCount);
  ExchangeWealthViewController() : BaseUIViewController(kLayoutName) {}

  void viewDidLoad() override;
  void viewDidUnload() override;

  void setDelegate(std::weak_ptr<ExchangeWealthViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // The panel's calls.
  void exchangeKuvCoinswithTextFieldNumber(const std::string& text) override;
  void cancelExchangeKuvCoins() override;

  [[nodiscard]] const std::string& currency() const { return currency_; }
  [[nodiscard]] int32_t totleCount() const { return totleCount_; }
  [[nodiscard]] int32_t count() const { return count_; }
  [[nodiscard]] std::shared_ptr<ExchangeWealthView> customExchangeWealthView() const { return panel_; }

 private:
  void keyboardWillShow();
  void keyboardWillHide();

  std::string currency_;
  int32_t totleCount_ = 0;
  int32_t count_ = 0;
  std::weak_ptr<ExchangeWealthViewDelegate> delegate_;
  std::shared_ptr<ExchangeWealthView> panel_;
  platform::ObserverToken keyboardShow_;
  platform::ObserverToken keyboardHide_;
};
