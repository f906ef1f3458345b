#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/RechargeItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/Notification.h"
#include "platform/ObserverToken.h"
#include "platform/PaymentKits.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "recharge/BaseRechargeUIViewController.h"
#include "recharge/RechargeUserHeader.h"
#include "recharge/amount/AmountGrid.h"
#include "screens/CommandAlertView.h"
#include "screens/badges/KUVIdentificationView.h"

class AsyncImageView;
class NoPasteTextField;
class PaymentAmountManager;

// The amount screen of the wallet app (way 0), the wallet's web payment (1) and the card plugin
// (2): the user's name, id, picture, badges and balance, a grid of the price list's amounts and
// a field for a typed amount with the coins it buys (600 per yuan). Next orders and hands the
// order to the kit, or opens the web-payment page. Layout "RechargeAmountSelectViewController".
// Main thread only.
class RechargeAmountSelectViewController : public BaseRechargeUIViewController,
                                           public platform::ui::TextFieldDelegate,
                                           public KUVIdentificationViewDelegate,
                                           public CommandAlertViewDelegate,
                                           public platform::UPPayPluginDelegate {
 public:
  static constexpr char kLayoutName[] = "RechargeAmountSelectViewController";
  static constexpr int kHighlightTag = amountgrid::kHighlightTag;
  static constexpr int kBadgeGridTag = RechargeUserHeader::kBadgeGridTag;
  static constexpr int kBadgeTipTag = 101;
  static constexpr double kButtonWidth = amountgrid::kButtonWidth;
  static constexpr double kButtonHeight = amountgrid::kButtonHeight;
  static constexpr double kRowPitch = amountgrid::kRowPitch;

  struct Services {
    std::shared_ptr<PaymentAmountManager> priceList;  // the shared one by default
  };
  static std::shared_ptr<RechargeAmountSelectViewController> make(const std::string& roomId,
                                                                  const std::string& anchorId,
                                                                  const std::optional<std::string>& kuvCoins,
                                                                  int32_t payType, Services services = {});
  RechargeAmountSelectViewController() : BaseRechargeUIViewController(kLayoutName) {}
  ~RechargeAmountSelectViewController() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;

  // Actions.
  void clickToSelectPriceAmout(platform::ui::Control& sender);
  void clickToInputPrice(platform::ui::Control& sender);
  void onClickNextStep(platform::ui::Control& sender);
  void backButtonEvent(platform::ui::Control& sender);
  void onTapScrollView();

  // The kits' answers.
  void alipayRechargeResult(const std::optional<platform::WalletResult>& result);
  void handleWithAlipayResult(const std::optional<platform::WalletResult>& result);
  void UPPayPluginResult(const std::string& result) override;

  // Delegates.
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  void textFieldDidEndEditing(platform::ui::TextField& field) override;
  void identificationView(KUVIdentificationView& grid, KUVIdentificationItemView& badge) override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  [[nodiscard]] int32_t rechargeType() const { return rechargeType_; }
  [[nodiscard]] const std::string& rechargeAmount() const { return rechargeAmount_; }
  [[nodiscard]] bool isBalanceInsufficient() const { return isBalanceInsufficient_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> lastButton() const { return lastButton_; }
  [[nodiscard]] std::vector<std::shared_ptr<platform::ui::Button>> amountButtons() const;
  [[nodiscard]] std::shared_ptr<platform::ui::View> highlight() const;

  std::shared_ptr<platform::ui::Label> rechargeTitle;
  std::shared_ptr<platform::ui::Label> userNameLabel;
  std::shared_ptr<platform::ui::Label> userIdLabel;
  std::shared_ptr<platform::ui::Label> userWealthLabel;
  std::shared_ptr<AsyncImageView> userIconImageView;
  std::shared_ptr<platform::ui::View> identficationBKView;
  std::shared_ptr<platform::ui::View> contentHoldView;
  std::shared_ptr<platform::ui::ScrollView> contentScrollView;
  std::shared_ptr<platform::ui::View> selectAmountHoldView;
  std::shared_ptr<platform::ui::View> amountSelectView;
  std::shared_ptr<platform::ui::View> restrictionTipView;
  std::shared_ptr<platform::ui::View> pageFootView;
  std::shared_ptr<platform::ui::Button> inputPriceButton;
  std::shared_ptr<NoPasteTextField> inputTextField;
  std::shared_ptr<platform::ui::Label> canReceivedCoinsLabel;

 private:
  void initWithBaseData();
  void setUpAmountField();
  void requestUserInfo(bool fromCache);
  void userInfoAnswered(bool failed);
  void requestWealth();
  void requestPriceList();
  void presetAmount();
  void refreshPriceView();
  void selectButton(const std::shared_ptr<platform::ui::Button>& button);
  void placeHighlightOver(const platform::ui::Button& button);
  void setCoinsLabel(const std::string& text);
  void textChanged();
  void keyboardWillShow();
  void keyboardWillHide();
  void orderWallet();
  void orderCard();
  std::string urlStrForALiWebPay() const;
  void orderRequestSuccess(const ResponsePtr& response);
  void unionPayOrderRequestSuccess(const ResponsePtr& response);
  void orderRequestFail(const ResponsePtr& response);
  void onPaid();
  void onNotPaid(const platform::Notification& notification);
  void removeBadgeTip();

  Services services_;
  int32_t rechargeType_ = 0;
  std::string rechargeAmount_ = "0";
  std::string rechargeRoomID_;
  std::string rechargeAnchorID_;
  bool isBalanceInsufficient_ = false;
  std::shared_ptr<const RechargeItem> rechargeItem_;
  std::shared_ptr<platform::ui::Button> lastButton_;
  std::vector<int32_t> requestIds_;
  std::vector<platform::ObserverToken> observers_;
};
