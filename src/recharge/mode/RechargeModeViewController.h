#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/ResponseItem.h"
#include "platform/Notification.h"
#include "platform/ObserverToken.h"
#include "platform/PaymentKits.h"
#include "platform/ui/Control.h"
#include "recharge/BaseRechargeUIViewController.h"
#include "recharge/result/ResultAlert.h"

// How the chooser was opened.
enum class RechargeStyle : int32_t {
  kFreeAmount = 0,  // every entry without an amount: a way opens its next screen
  kFixedCoins = 1,  // the web page's fixed coin offer ("1" yuan): ordered at once
  kRedDiamond = 2,  // a red-diamond offer (its price and goods id): ordered at once
  kShortfall = 3,   // the room's coin shortfall: the next screen with the amount preset
  kTenGiftBag = 4,  // the web page's ten-gift-bag offer ("10"): the next screen preset
};
// What is bought.
enum class RechargeGoods : int32_t { kCoins = 0, kRedDiamond = 1 };

// The payment-mode chooser: phone card, card plugin, wallet app and wallet web payment. For a
// free amount each way opens its amount screen; for a fixed amount (styles 1 and 2) the chooser
// orders at once and hands the order to the wallet kit or the card plugin, or opens the
// web-payment page. Layout "RechargeModeViewController". Main thread only.
class RechargeModeViewController : public BaseRechargeUIViewController,
                                   public ResultAlertDelegate,
                                   public platform::UPPayPluginDelegate {
 public:
  static constexpr char kLayoutName[] = "RechargeModeViewController";
  static constexpr double kCardOptionLift = 88;

  struct Options {
    std::string roomId;
    std::string anchorId;
    RechargeGoods payType = RechargeGoods::kCoins;
    RechargeStyle style = RechargeStyle::kFreeAmount;
    std::string goodsId;
    std::optional<std::string> amount;
  };
  static std::shared_ptr<RechargeModeViewController> make(Options options);

  RechargeModeViewController() : BaseRechargeUIViewController(kLayoutName) {}
  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;

  void clickRechargeWithPhoneCard(platform::ui::Control& sender);
  void clickRechargeWithUnionPay(platform::ui::Control& sender);
  void clickRechargeWithAlipay(platform::ui::Control& sender);
  void clickRechargeWithWebpay(platform::ui::Control& sender);
  void backButtonEvent(platform::ui::Control& sender);

  // The wallet kit's and the card plugin's answers.
  void alipayRechargeResult(const std::optional<platform::WalletResult>& result);
  void UPPayPluginResult(const std::string& result) override;
  // The success alert's buttons.
  void alert(ResultAlert& alert, int64_t clickedBtnIndex) override;

  [[nodiscard]] const Options& options() const { return options_; }
  [[nodiscard]] bool statusBarHiddenForPlugin() const { return statusBarHidden_; }

  std::shared_ptr<platform::ui::View> cardRechargeView;
  std::shared_ptr<platform::ui::View> unionPayView;

 private:
  void showOptions();
  [[nodiscard]] bool fixedAmount() const;
  [[nodiscard]] std::string orderType() const;
  [[nodiscard]] std::string goodsId() const;
  [[nodiscard]] std::string sign() const;
  void pushAmountSelection(int32_t way);
  void orderRequestSuccess(const ResponsePtr& response);
  void unionPayOrderRequestSuccess(const ResponsePtr& response);
  void orderRequestFail(const ResponsePtr& response);
  void onReceivedAlipayRechargeResultSuccess();
  void onReceivedAlipayRechargeReslutFailed(const platform::Notification& notification);

  Options options_;
  double cardOptionLayoutY_ = 0;
  bool statusBarHidden_ = false;
  platform::ObserverToken successObserver_;
  platform::ObserverToken failObserver_;
};
