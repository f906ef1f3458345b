/*
 * Declares the screen on which an amount is picked or typed and then paid by one of three ways.
 * Control enters through make, which carries the room, the performer, an optional preset and the
 * way. The user then drives it through the actions, while the text field, the alert and the card
 * plugin report through the delegate interfaces the class implements. Order answers come back to
 * private handlers, one for wallet orders and one for card orders, with a shared handler for
 * refusals. The wallet kit's answer has entry points of its own, because it arrives as a result
 * map and not as a delegate call.
 */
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
#include "recharge/amount/RechargeAmountScreen.h"
#include "screens/CommandAlertView.h"

// A forward declaration is enough for the shared_ptr outlet below; code that creates the field or
// calls into it needs the full type.
class NoPasteTextField;

// The amount screen of the wallet app (way 0), the wallet's web payment (1) and the card plugin
// (2): the user's name, id, picture, badges and balance, a grid of the price list's amounts and
// a field for a typed amount with the coins it buys (600 per yuan). Next orders and hands the
// order to the kit, or opens the web-payment page. Layout "RechargeAmountSelectViewController".
// Main thread only.
class RechargeAmountSelectViewController : public RechargeAmountScreen,
                                           public platform::ui::TextFieldDelegate,
                                           public CommandAlertViewDelegate,
                                           public platform::UPPayPluginDelegate {
 public:
  static constexpr char kLayoutName[] = "RechargeAmountSelectViewController";
  // The grid's measures are taken over from amountgrid, so a change there reaches every user of
  // these names.
  static constexpr double kButtonWidth = amountgrid::kButtonWidth;
  static constexpr double kButtonHeight = amountgrid::kButtonHeight;
  static constexpr double kRowPitch = amountgrid::kRowPitch;

  // payType is the way of paying (0, 1 or 2 as in RechargeWays.h), not a RechargeGoods value:
  // makeAmountSelection passes its way straight into it. kuvCoins is none when no amount is to be
  // preset.
  static std::shared_ptr<RechargeAmountSelectViewController> make(const std::string& roomId,
                                                                  const std::string& anchorId,
                                                                  const std::optional<std::string>& kuvCoins,
                                                                  int32_t payType, Services services = {});
  explicit RechargeAmountSelectViewController(Services services = {})
      : RechargeAmountScreen(kLayoutName, std::move(services)) {}

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewDidUnload() override;
  void viewWillAppear(bool animated) override;

  // Actions.
  void clickToSelectPriceAmout(platform::ui::Control& sender);
  void clickToInputPrice(platform::ui::Control& sender);
  void onClickNextStep(platform::ui::Control& sender);
  void onTapScrollView();

  // The kits' answers.
  void alipayRechargeResult(const std::optional<platform::WalletResult>& result);
  void handleWithAlipayResult(const std::optional<platform::WalletResult>& result);
  // The plugin answers with a plain word; the mode chooser tells "success", "fail" and "cancel"
  // apart.
  void UPPayPluginResult(const std::string& result) override;

  // Delegates.
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  void textFieldDidEndEditing(platform::ui::TextField& field) override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  [[nodiscard]] int32_t rechargeType() const { return rechargeType_; }
  [[nodiscard]] bool isBalanceInsufficient() const { return isBalanceInsufficient_; }

  std::shared_ptr<platform::ui::Label> rechargeTitle;
  std::shared_ptr<platform::ui::View> amountSelectView;
  std::shared_ptr<platform::ui::View> restrictionTipView;
  std::shared_ptr<platform::ui::Button> inputPriceButton;
  std::shared_ptr<NoPasteTextField> inputTextField;

 private:
  void initWithBaseData();
  void setUpAmountField();
  void requestPriceList();
  void presetAmount();
  void refreshPriceView();
  void selectButton(const std::shared_ptr<platform::ui::Button>& button);
  void placeHighlightOver(const platform::ui::Button& button);
  void textChanged();
  void keyboardWillShow();
  void keyboardWillHide();
  void orderWallet();
  void orderCard();
  std::string urlStrForALiWebPay() const;
  // The string to hand to a kit is the "plug_string" of the answer's first element, which
  // payment::plugString reads for both kinds of order.
  void orderRequestSuccess(const ResponsePtr& response);
  void unionPayOrderRequestSuccess(const ResponsePtr& response);
  void orderRequestFail(const ResponsePtr& response);
  void onPaid();
  void onNotPaid(const platform::Notification& notification);

  int32_t rechargeType_ = 0;
  bool isBalanceInsufficient_ = false;
  std::vector<platform::ObserverToken> observers_;
};
