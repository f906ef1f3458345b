/*
 * Runs the amount screen from loading to the payment's outcome. Loading asks for the user, the
 * balance and the price list, and the list's answer builds the button grid. The amount then comes
 * either from a grid button or from the text field, and the keyboard and editing handlers switch
 * between the two while keeping rechargeAmount_ current. Next checks that amount and starts the
 * web page, the card plugin or the wallet, according to rechargeType_. Wallet and plugin results
 * are turned into success or failure notifications, which the observers set up in make bring back
 * to onPaid and onNotPaid.
 */
#include "recharge/amount/RechargeAmountSelectViewController.h"

#include "dataservice/DataCenter.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/RechargeRequests.h"
#include "dataservice/UserCenterRequests.h"
#include "foundation/CLocaleNumbers.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Application.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextInputNotifications.h"
#include "recharge/PaymentAmountManager.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/RechargeUserHeader.h"
#include "recharge/amount/AmountGrid.h"
#include "recharge/amount/AmountRules.h"
#include "recharge/mode/PaymentHandOff.h"
#include "recharge/mode/RechargeWays.h"
#include "recharge/result/RechargeReslutFailedViewController.h"
#include "screens/AsyncImageView.h"
#include "screens/NoPasteTextField.h"
#include "screens/badges/KUVPopTipsView.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Color kEditingBorderColor = ui::Color::rgb255(61, 182, 84);
constexpr double kRestrictionGap = 15;
constexpr double kContentGrowth = 50;
}  // namespace

// Observers are registered here and not in the constructor because they need a weak_ptr to the
// finished screen. They capture it weakly: the screen owns observers_, so a strong capture could
// keep it alive for good.
std::shared_ptr<RechargeAmountSelectViewController> RechargeAmountSelectViewController::make(
    const std::string& roomId, const std::string& anchorId, const std::optional<std::string>& kuvCoins, int32_t payType,
    Services services) {
  auto screen = std::make_shared<RechargeAmountSelectViewController>(std::move(services));
  screen->rechargeRoomID_ = roomId;
  screen->rechargeAnchorID_ = anchorId;
  // A coin count of "1500" presets "3" yuan. A count that is present but zero still sets
  // isBalanceInsufficient_, although it presets no amount.
  screen->rechargeAmount_ = amountrules::presetFromCoins(kuvCoins);
  screen->isBalanceInsufficient_ = kuvCoins.has_value();
  screen->rechargeType_ = payType;
  // Observed from creation until the screen goes.
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<RechargeAmountSelectViewController> weak = screen;
  screen->observers_.push_back(
      center.observe(kAliPayRechargeSuccessNotification, nullptr, [weak](const platform::Notification&) {
        if (const auto s = weak.lock()) s->onPaid();
      }));
  screen->observers_.push_back(
      center.observe(kAliPayRechargeFailNotification, nullptr, [weak](const platform::Notification& n) {
        if (const auto s = weak.lock()) s->onNotPaid(n);
      }));
  screen->observers_.push_back(
      center.observe(kAlipayRechargeFinishedNotification, nullptr, [weak](const platform::Notification& n) {
        const auto s = weak.lock();
        if (!s) return;
        // The pointer form of any_cast gives null for an object of another type instead of
        // throwing, so such a notification is handled as a missing result.
        const auto* result = std::any_cast<platform::WalletResult>(&n.object);
        s->handleWithAlipayResult(result ? std::optional(*result) : std::nullopt);
      }));
  screen->observers_.push_back(
      center.observe(ui::kTextFieldTextDidChangeNotification, nullptr, [weak](const platform::Notification& n) {
        const auto s = weak.lock();
        // The observer is registered without a sender filter, so changes in other text fields
        // arrive too and are dropped by comparing addresses.
        if (s && s->inputTextField && n.sender == s->inputTextField.get()) {
          s->textChanged();
        }
      }));
  screen->observers_.push_back(
      center.observe(ui::kKeyboardWillShowNotification, nullptr, [weak](const ui::KeyboardChange&) {
        if (const auto s = weak.lock()) s->keyboardWillShow();
      }));
  screen->observers_.push_back(
      center.observe(ui::kKeyboardWillHideNotification, nullptr, [weak](const ui::KeyboardChange&) {
        if (const auto s = weak.lock()) s->keyboardWillHide();
      }));
  return screen;
}

const ui::LayoutBindings& RechargeAmountSelectViewController::layoutBindings() const {
  using S = RechargeAmountSelectViewController;
  // Takes in the base screen's table, so the header, grid and scroll outlets are bound along with
  // the ones added here.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(RechargeAmountScreen::layoutBindings())
                                              .outlet("rechargeTitle", &S::rechargeTitle)
                                              .outlet("amountSelectView", &S::amountSelectView)
                                              .outlet("restrictionTipView", &S::restrictionTipView)
                                              .outlet("inputPriceButton", &S::inputPriceButton)
                                              .outlet("inputTextField", &S::inputTextField)
                                              .action("clickToInputPrice:", &S::clickToInputPrice)
                                              .action("onClickNextStep:", &S::onClickNextStep);
  return table;
}

void RechargeAmountSelectViewController::viewDidLoad() {
  // The base loads first, since initWithBaseData works on the view and its outlets.
  RechargeAmountScreen::viewDidLoad();
  initWithBaseData();
}

void RechargeAmountSelectViewController::viewDidUnload() {
  for (auto* outlet : {&amountSelectView, &restrictionTipView}) *outlet = nullptr;
  rechargeTitle = nullptr;
  inputPriceButton = nullptr;
  inputTextField = nullptr;
  RechargeAmountScreen::viewDidUnload();
}

void RechargeAmountSelectViewController::initWithBaseData() {
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 240));
  static const char* const kTitles[] = {"支付宝快捷支付", "支付宝银行卡支付", "银联支付"};
  // The range test guards the index into the three titles; with another type the label keeps the
  // text it already has.
  if (rechargeTitle && rechargeType_ >= 0 && rechargeType_ <= 2) rechargeTitle->setText(kTitles[rechargeType_]);
  if (contentScrollView) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(std::static_pointer_cast<RechargeAmountSelectViewController>(shared_from_this()),
                   [](RechargeAmountSelectViewController& s, ui::GestureRecognizer&) { s.onTapScrollView(); });
    contentScrollView->addGestureRecognizer(tap);
  }
  // Without a network the method ends here: no request is sent, no grid is built and the amount
  // field is not configured.
  if (!NetConfiguration::sharedNetConfig().checkNetIsEnable()) {
    showAutoDismissTextAlert(std::string(payment::kNoNetworkText), view());
    return;
  }
  // The cached record is asked for first and the fresh one after it; both answers end in
  // userInfoAnswered.
  requestUserInfo(true);
  requestUserInfo(false);
  requestWealth();
  requestPriceList();
  setUpAmountField();
}

void RechargeAmountSelectViewController::setUpAmountField() {
  if (!inputTextField) return;
  inputTextField->setPlaceholder("请输入充值金额");
  inputTextField->setKeyboardType(ui::KeyboardType::NumberPad);
  inputTextField->setFont(ui::Font::systemFont(15));
  inputTextField->setTextAlignment(ui::TextAlignment::Left);
  // The delegate brings the begin and end of editing to this screen; text changes come by
  // notification instead, through the observer in make.
  inputTextField->setDelegate(std::static_pointer_cast<RechargeAmountSelectViewController>(shared_from_this()));
  inputTextField->setBorderColor();
}

void RechargeAmountSelectViewController::viewWillAppear(bool animated) {
  RechargeAmountScreen::viewWillAppear(animated);
  if (!amountrules::isEmptyAmount(rechargeAmount_) && inputTextField) inputTextField->setText(rechargeAmount_);
  if (!restrictionTipView || !amountSelectView) return;
  const bool card = rechargeType_ == kWayCardPlugin;
  restrictionTipView->setHidden(!card);
  if (card) {
    ui::Rect frame = amountSelectView->frame();
    // The position is computed from the tip's bottom edge and not from the view's present place,
    // so repeated appearances don't push it further down: a tip ending at 120 puts it at 135 each
    // time.
    frame.origin.y = restrictionTipView->frame().maxY() + kRestrictionGap;
    amountSelectView->setFrame(frame);
  }
}

void RechargeAmountSelectViewController::requestPriceList() {
  showWaitingHUDInView(view());
  const std::weak_ptr<RechargeAmountSelectViewController> weak =
      std::static_pointer_cast<RechargeAmountSelectViewController>(shared_from_this());
  // The callback holds the screen weakly, because the list can arrive after the user has left. In
  // that case nothing is updated.
  services_.priceList->paymentAmoutData(
      [weak](const PaymentAmountManager::PriceList& list, const std::optional<std::string>& error) {
        const auto s = weak.lock();
        if (!s) return;
        s->rechargeItem_ = list;
        const bool wallet = list && list->rechargeAlipayItems && !list->rechargeAlipayItems->empty();
        const bool card = list && !list->rechargeUnionPayItem.unionPayList.empty();
        // Both lists must hold amounts, whichever way this screen pays by; if either is empty the
        // grid is not built and the error is shown.
        if (wallet && card) {
          // The preset has to be handled before the grid. refreshPriceView stores the first
          // button's amount when there is none, and presetAmount would then take that default for
          // a preset and open the text field with it.
          s->presetAmount();
          s->refreshPriceView();
        } else {
          s->showAutoDismissTextAlert(error);
        }
        s->hideWaitingHUD();
      });
}

// Shows a preset amount as if it had been typed: the field replaces the input button, and "3"
// gives a label of 1800 coins. Without a preset the controls stay as they are.
void RechargeAmountSelectViewController::presetAmount() {
  if (amountrules::isEmptyAmount(rechargeAmount_)) return;
  if (inputPriceButton) inputPriceButton->setHidden(true);
  if (inputTextField) {
    inputTextField->setHidden(false);
    inputTextField->setText(rechargeAmount_);
  }
  setCoinsLabel(amountrules::coinsLabel(static_cast<double>(std::atoll(rechargeAmount_.c_str()))));
}

void RechargeAmountSelectViewController::refreshPriceView() {
  if (!selectAmountHoldView || !rechargeItem_) return;
  // The old buttons are about to be removed from the grid, so the selection must not go on
  // pointing at one of them.
  lastButton_ = nullptr;
  // Only the card plugin has its own list; the web payment uses the wallet's amounts.
  const std::vector<std::string> amounts =
      rechargeType_ == kWayCardPlugin ? rechargeItem_->rechargeUnionPayItem.unionPayList
                                      : rechargeItem_->rechargeAlipayItems.value_or(std::vector<std::string>{});
  const auto self = std::static_pointer_cast<RechargeAmountSelectViewController>(shared_from_this());
  // Read before the default selection below, which writes rechargeAmount_ itself.
  const bool preset = !amountrules::isEmptyAmount(rechargeAmount_);
  double lastY = 0;
  const auto buttons = amountgrid::layOut(*selectAmountHoldView, amounts, lastY);
  for (const auto& button : buttons) {
    button->addTarget(self, "clickToSelectPriceAmout:", &RechargeAmountSelectViewController::clickToSelectPriceAmout,
                      ui::ControlEventTouchUpInside);
  }
  // Without a preset the first amount becomes the choice, so Next works at once. With a preset no
  // button is selected, since the amount belongs to the text field.
  if (!buttons.empty() && !preset) {
    buttons[0]->setSelected(true);
    lastButton_ = buttons[0];
    placeHighlightOver(*buttons[0]);
    setCoinsLabel(amountrules::coinsLabel(static_cast<double>(buttons[0]->tag())));
    rechargeAmount_ = amounts[0];
  }
  if (pageFootView) {
    // The foot goes one button height below the top of the last row, or to 0 for an empty grid.
    // This also sets the holder's bottom edge, which the height below reads, so the foot has to be
    // placed first.
    amountgrid::placeFoot(*selectAmountHoldView, pageFootView, amounts.empty() ? 0 : lastY + kButtonHeight);
  }
  if (contentHoldView && contentScrollView) {
    ui::Rect frame = contentHoldView->frame();
    // With the amount view at 200 and the holder ending at 300, the content view is 200 + 300 + 50
    // = 550 high and the scroll content 600. For the card plugin, a tip 40 high adds 40 + 15,
    // giving 655.
    frame.size.height = (amountSelectView ? amountSelectView->frame().origin.y : 0) +
                        selectAmountHoldView->frame().maxY() + kContentGrowth;
    contentHoldView->setFrame(frame);
    double height = frame.height() + kContentGrowth;
    if (rechargeType_ == kWayCardPlugin && restrictionTipView)
      height += restrictionTipView->frame().height() + kRestrictionGap;
    contentScrollView->setContentSize({1, height});
  }
}

void RechargeAmountSelectViewController::placeHighlightOver(const ui::Button& button) {
  if (selectAmountHoldView) amountgrid::placeHighlightOver(*selectAmountHoldView, button);
}

void RechargeAmountSelectViewController::clickToSelectPriceAmout(ui::Control& sender) {
  // Editing ends before the comparison because that can run the field's handlers: keyboardWillHide
  // forgets lastButton_ when text was typed, and a tap on that same button then counts as a new
  // choice.
  ui::endEditing(*view(), true);
  const auto button = std::dynamic_pointer_cast<ui::Button>(sender.shared_from_this());
  if (!button || button == lastButton_) return;
  selectButton(button);
}

void RechargeAmountSelectViewController::selectButton(const std::shared_ptr<ui::Button>& button) {
  // The field is emptied and hidden before the button is selected, so the amount written last is
  // the button's. Empty text also makes keyboardWillHide keep the button instead of dropping it.
  if (inputPriceButton) inputPriceButton->setHidden(false);
  if (inputTextField) {
    inputTextField->setHidden(true);
    inputTextField->setText("");
  }
  selectAmountButton(button);
}

void RechargeAmountSelectViewController::clickToInputPrice(ui::Control& /*sender*/) {
  if (inputPriceButton) inputPriceButton->setHidden(true);
  if (!inputTextField) return;
  inputTextField->setHidden(false);
  // The field is made visible before it takes the focus. The highlight and the amount are then
  // updated by the keyboard and editing handlers.
  inputTextField->becomeFirstResponder();
}

void RechargeAmountSelectViewController::textFieldDidBeginEditing(ui::TextField& field) {
  field.setBorderWidth(2);
  field.setBorderColor(kEditingBorderColor);
  if (const auto mark = highlight()) mark->setHidden(true);
  // The amount follows the field as soon as editing starts, replacing that of the selected button;
  // an empty field therefore means "0" until something is typed.
  rechargeAmount_ = amountrules::wholeYuan(field.text());
  setCoinsLabel(rechargeAmount_ == "0" ? std::string(amountrules::kCoinsPrefix) + "0个"
                                       : amountrules::coinsLabel(field.text()));
}

void RechargeAmountSelectViewController::textChanged() {
  if (!inputTextField) return;
  rechargeAmount_ = amountrules::wholeYuan(inputTextField->text());
  // The coins are computed from the rounded amount, so the label matches what will be ordered:
  // "12.7" is stored as "13" and shows 7800 coins.
  setCoinsLabel(amountrules::coinsLabel(rechargeAmount_));
}

void RechargeAmountSelectViewController::textFieldDidEndEditing(ui::TextField& field) {
  field.setBorderWidth(0);
  if (!isBalanceInsufficient_) return;
  // On a screen opened with a coin count, the field is rewritten to the whole-yuan amount. "0"
  // becomes empty text, which keyboardWillHide reads as nothing typed.
  field.setText(rechargeAmount_ == "0" ? "" : rechargeAmount_);
  setCoinsLabel(amountrules::coinsLabel(field.text()));
}

void RechargeAmountSelectViewController::keyboardWillShow() {
  if (inputPriceButton) inputPriceButton->setHidden(true);
  if (inputTextField) inputTextField->setHidden(false);
  if (const auto mark = highlight()) mark->setHidden(true);
  // The button is only deselected here; lastButton_ is kept so that keyboardWillHide can restore
  // it if the user types nothing.
  if (lastButton_) lastButton_->setSelected(false);
  if (contentScrollView) {
    // Scrolls to the end of the content: 600 of content in a view 460 high gives an offset of 140.
    // Content shorter than the view would give a negative offset, so the result is held at 0.
    const double bottom = contentScrollView->contentSize().height - contentScrollView->bounds().height();
    contentScrollView->setContentOffset({0, std::max(bottom, 0.0)}, true);
  }
}

void RechargeAmountSelectViewController::keyboardWillHide() {
  // The field's text decides which source wins. Typed text drops the button and leaves the amount
  // as the text handlers set it; an empty field brings back the input button and the last chosen
  // amount.
  const bool typed = inputTextField && !inputTextField->text().empty();
  if (typed) {
    if (const auto mark = highlight()) mark->setHidden(true);
    if (lastButton_) lastButton_->setSelected(false);
    lastButton_ = nullptr;
  } else {
    if (inputPriceButton) inputPriceButton->setHidden(false);
    if (inputTextField) inputTextField->setHidden(true);
    if (lastButton_) {
      lastButton_->setSelected(true);
      placeHighlightOver(*lastButton_);
      // The amount was overwritten during editing, so it is recovered from the button's title:
      // "50元" loses its unit and becomes "50", worth 30000 coins. Lengths are in bytes, which is
      // why the unit's own size is used instead of 1.
      std::string title = lastButton_->title(ui::ControlStateNormal).value_or("");
      const std::string unit = "元";
      // The length test comes first because the subtraction is unsigned and would wrap for a title
      // shorter than the unit.
      if (title.size() >= unit.size() && title.compare(title.size() - unit.size(), unit.size(), unit) == 0) {
        title.resize(title.size() - unit.size());
      }
      rechargeAmount_ = title;
      setCoinsLabel(amountrules::coinsLabel(title));
    }
  }
  if (contentScrollView) contentScrollView->setContentOffset({0, 0}, true);
}

void RechargeAmountSelectViewController::onTapScrollView() {
  ui::endEditing(*view(), true);
  removeBadgeTip();
}

void RechargeAmountSelectViewController::onClickNextStep(ui::Control& /*sender*/) {
  // Ends editing first so that the amount is settled before it is checked and sent.
  ui::endEditing(*view(), true);
  if (amountrules::isEmptyAmount(rechargeAmount_)) {
    showAutoDismissTextAlert(std::string("请选择或者输入充值金额"));
    return;
  }
  // The limit depends on the way: the web payment accepts 30000 and refuses 30001, the card plugin
  // accepts 500 and refuses 501, and the wallet has no limit here.
  if (const auto refusal = amountrules::limitRefusal(rechargeType_, rechargeAmount_)) {
    showAutoDismissTextAlert(refusal);
    return;
  }
  if (rechargeType_ == kWayWebPayment) {
    if (auto page = makeWebRecharge(urlStrForALiWebPay(), rechargeRoomID_, false, rechargeAmount_)) {
      customPushViewController(page, true);
    }
  } else if (rechargeType_ == kWayCardPlugin) {
    orderCard();
  } else if (rechargeType_ == kWayWalletApp) {
    orderWallet();
  }
}

std::string RechargeAmountSelectViewController::urlStrForALiWebPay() const {
  // The signature and the URL both take rechargeAmount_ as it is now; if only one of them used
  // another amount, they would no longer describe the same payment.
  const std::string sign = payment::signWith({"1", "", rechargeAmount_, payment::ownId()});
  return payment::webPayURL(rechargeAmount_, sign, rechargeRoomID_, rechargeAnchorID_, "", "1");
}

void RechargeAmountSelectViewController::orderCard() {
  // Dragging back is off while the card order is pending. Both answer handlers turn it on again,
  // so a new way out of this request has to do the same.
  setNavigationControllerDragEnabled(false);
  showWaitingHUDWithText(payment::kCreatingOrder);
  const std::string sign = payment::signWith({"1", rechargeAmount_, payment::kPayWay, payment::ownId()});
  const auto self = std::static_pointer_cast<RechargeAmountSelectViewController>(shared_from_this());
  // The card order names the payer as its anchor, whatever room the screen came from.
  requestIds_.push_back(RechargeRequests::sendUnionPayObtainOrderRequestWithType(
      PaymentOrder{"1", rechargeAmount_, payment::ownId(), payment::kPayWay, sign, rechargeRoomID_, payment::ownId()},
      self, platform::bindWeak(self, &RechargeAmountSelectViewController::unionPayOrderRequestSuccess),
      platform::bindWeak(self, &RechargeAmountSelectViewController::orderRequestFail)));
}

void RechargeAmountSelectViewController::orderWallet() {
  showWaitingHUDWithText(payment::kCreatingOrder);
  const std::string sign = payment::signWith({"1", rechargeAmount_, payment::kPayWay, payment::ownId()});
  const auto self = std::static_pointer_cast<RechargeAmountSelectViewController>(shared_from_this());
  requestIds_.push_back(RechargeRequests::sendObtainOrderRequestWithType(
      PaymentOrder{"1", rechargeAmount_, payment::ownId(), payment::kPayWay, sign, rechargeRoomID_, rechargeAnchorID_},
      self, platform::bindWeak(self, &RechargeAmountSelectViewController::orderRequestSuccess),
      platform::bindWeak(self, &RechargeAmountSelectViewController::orderRequestFail)));
}

void RechargeAmountSelectViewController::orderRequestSuccess(const ResponsePtr& response) {
  if (const auto order = payment::plugString(response)) {
    const std::weak_ptr<RechargeAmountSelectViewController> weak =
        std::static_pointer_cast<RechargeAmountSelectViewController>(shared_from_this());
    // The wallet answers later, possibly after this screen is gone, so the callback keeps only a
    // weak reference.
    payment::payWithWallet(*order, [weak](const std::optional<platform::WalletResult>& result) {
      if (const auto s = weak.lock()) s->alipayRechargeResult(result);
    });
  }
  hideWaitingHUD();
}

void RechargeAmountSelectViewController::unionPayOrderRequestSuccess(const ResponsePtr& response) {
  setNavigationControllerDragEnabled(true);
  if (const auto order = payment::plugString(response)) {
    // Hidden only once there is an order to pay, because the bar is shown again in
    // UPPayPluginResult, which needs the plugin to have been started.
    ui::Application::shared().setStatusBarHidden(true);
    platform::UPPayPlugin::shared()->startPay(
        *order, payment::kCardPluginMode,
        std::static_pointer_cast<RechargeAmountSelectViewController>(shared_from_this()));
  }
  hideWaitingHUD();
}

void RechargeAmountSelectViewController::orderRequestFail(const ResponsePtr& response) {
  // Serves both kinds of order. The wallet order never turned dragging off, so for it this changes
  // nothing.
  setNavigationControllerDragEnabled(true);
  hideWaitingHUD();
  showAutoDismissTextAlert(response->errorInfo);
}

// Reports the outcome by notification instead of calling onPaid or onNotPaid directly, so other
// observers hear of it as well. A failure carries its text under kRechargeErrorKey, which
// onNotPaid passes on to the failure screen.
void RechargeAmountSelectViewController::alipayRechargeResult(const std::optional<platform::WalletResult>& result) {
  if (payment::walletPaid(result)) {
    postNotificationName(std::string(kAliPayRechargeSuccessNotification));
    return;
  }
  platform::NotificationCenter::defaultCenter().post(kAliPayRechargeFailNotification, this,
                                                     {{kRechargeErrorKey, std::string(kWalletFailedText)}});
}

// Translates a finished notification into success or failure. No error text is attached, so
// onNotPaid hands the failure screen none.
void RechargeAmountSelectViewController::handleWithAlipayResult(const std::optional<platform::WalletResult>& result) {
  postNotificationName(
      std::string(payment::walletPaid(result) ? kAliPayRechargeSuccessNotification : kAliPayRechargeFailNotification));
}

void RechargeAmountSelectViewController::UPPayPluginResult(const std::string& result) {
  // The status bar comes back whatever the result is; a result other than the three tested strings
  // posts nothing.
  ui::Application::shared().setStatusBarHidden(false);
  if (result == "cancel" || result == "fail") {
    postNotificationName(std::string(kAliPayRechargeFailNotification));
  } else if (result == "success") {
    postNotificationName(std::string(kAliPayRechargeSuccessNotification));
  }
}

void RechargeAmountSelectViewController::onPaid() {
  // Coins are worked out again from the amount, so "50" is announced as 30000.
  const double coins = clocale::leadingDouble(rechargeAmount_) * amountrules::kCoinsPerYuan;
  const std::string message = "您本次为KuvKuv号[" + payment::ownId() + "]成功充入" + clocale::fixed(coins, 0) + "Kuv币";
  const auto self = std::static_pointer_cast<RechargeAmountSelectViewController>(shared_from_this());
  if (auto alert = CommandAlertView::create(std::string(payment::kSuccessTitle), message, self, 0)) {
    alert->setLeftButtonTitle(std::string("继续充值"), std::nullopt, std::nullopt);
    alert->setRightButtonTitle(std::string("完成"), std::nullopt, std::nullopt);
    alert->show();
  }
  // The balance is always the service's: asked again, never changed here.
  requestWealth();
}

void RechargeAmountSelectViewController::commandAlert(CommandAlertView& /*alert*/, int64_t clickedBtnIndex) {
  // Index 0 goes back one screen and any other index two.
  customPopViewControllerWithLevel(clickedBtnIndex == 0 ? 1 : 2, true);
  postNotificationName(std::nullopt);
}

void RechargeAmountSelectViewController::onNotPaid(const platform::Notification& notification) {
  // The pointer is null when the notification has no error text, and the failure screen then
  // receives an empty optional.
  const auto* error = notification.value<std::string>(kRechargeErrorKey);
  customPushViewController(
      RechargeReslutFailedViewController::make(error ? std::optional(*error) : std::nullopt, rechargeRoomID_,
                                               RechargePayType::kWalletQuick, false),
      true);
}
