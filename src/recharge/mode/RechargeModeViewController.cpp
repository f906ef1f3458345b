/*
 * Runs the choice of a payment way and, for fixed offers, the payment itself. A tap either pushes
 * the amount selection or signs and sends an order; the order's answer goes to the wallet kit or
 * the card plugin, and the kit's answer comes back as a notification. The wallet's outcome is
 * picked up again by the observers set in viewDidLoad, which show the success alert or push the
 * failure screen. The options given to make steer all of this, and the success alert can reset
 * them so that the same screen serves another purchase.
 */
#include "recharge/mode/RechargeModeViewController.h"

#include "dataservice/RechargeRequests.h"
#include "platform/Analytics.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Application.h"
#include "platform/ui/LayoutBindings.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/RechargeScreens.h"
#include "recharge/mode/PaymentHandOff.h"
#include "recharge/mode/RechargeWays.h"
#include "recharge/result/RechargeReslutFailedViewController.h"

namespace ui = platform::ui;

namespace {
// The button indexes of the success alert: left stays on the chooser, right leaves it.
constexpr int64_t kLeftButton = 0;
constexpr int64_t kRightButton = 1;

void logWay(const char* label) { platform::Analytics::shared().event("EnchargeType", {{"label", label}}); }
}  // namespace

std::shared_ptr<RechargeModeViewController> RechargeModeViewController::make(Options options) {
  auto screen = std::make_shared<RechargeModeViewController>();
  screen->options_ = std::move(options);
  return screen;
}

const ui::LayoutBindings& RechargeModeViewController::layoutBindings() const {
  // The table is built on the first call and then shared by all instances, which works because it
  // holds member pointers and no objects.
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<RechargeModeViewController>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("cardRechargeView", &RechargeModeViewController::cardRechargeView)
          .outlet("unionPayView", &RechargeModeViewController::unionPayView)
          .action("clickRechargeWithPhoneCard:", &RechargeModeViewController::clickRechargeWithPhoneCard)
          .action("clickRechargeWithUnionPay:", &RechargeModeViewController::clickRechargeWithUnionPay)
          .action("clickRechargeWithAlipay:", &RechargeModeViewController::clickRechargeWithAlipay)
          .action("clickRechargeWithWebpay:", &RechargeModeViewController::clickRechargeWithWebpay)
          .action("backButtonEvent:", &RechargeModeViewController::backButtonEvent);
  return table;
}

void RechargeModeViewController::viewDidLoad() {
  BaseRechargeUIViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 240));
  // The laid-out position must be read before showOptions moves the view, since each later
  // position is computed from it.
  if (unionPayView) cardOptionLayoutY_ = unionPayView->frame().origin.y;
  showOptions();
  const auto self = std::static_pointer_cast<RechargeModeViewController>(shared_from_this());
  auto& center = platform::NotificationCenter::defaultCenter();
  // The handlers are bound weakly, so the registrations kept in this screen's own members don't
  // keep the screen alive.
  failObserver_ =
      center.observe(kAliPayImMutableRechargeFailNotification, nullptr,
                     platform::bindWeak(self, &RechargeModeViewController::onReceivedAlipayRechargeReslutFailed));
  successObserver_ =
      center.observe(kAliPayRechargeInModePageSuccessNotification, nullptr,
                     platform::bindWeak(self, [](RechargeModeViewController& s, const platform::Notification&) {
                       s.onReceivedAlipayRechargeResultSuccess();
                     }));
}

void RechargeModeViewController::viewDidUnload() {
  cardRechargeView = nullptr;
  unionPayView = nullptr;
  BaseRechargeUIViewController::viewDidUnload();
}

// Shows the phone card only for a free amount and closes the gap it leaves otherwise. With a
// layout position of 200 the card-plugin option sits at 200 for a free amount and at 112 without
// the phone card. Starting from the saved position, not the current frame, lets this run
// repeatedly without the view drifting.
void RechargeModeViewController::showOptions() {
  const bool free = options_.style == RechargeStyle::kFreeAmount;
  if (cardRechargeView) cardRechargeView->setHidden(!free);
  if (unionPayView) {
    ui::Rect frame = unionPayView->frame();
    frame.origin.y = free ? cardOptionLayoutY_ : cardOptionLayoutY_ - kCardOptionLift;
    unionPayView->setFrame(frame);
  }
}

// The shortfall and the ten-gift-bag styles carry an amount too, but they count as not fixed: the
// amount is only a preset for the next screen.
bool RechargeModeViewController::fixedAmount() const {
  return options_.style == RechargeStyle::kFixedCoins || options_.style == RechargeStyle::kRedDiamond;
}

std::string RechargeModeViewController::orderType() const {
  return options_.payType == RechargeGoods::kRedDiamond ? "2" : "1";
}

// Coins have no goods id, so one left in the options is ignored unless red diamonds are bought.
std::string RechargeModeViewController::goodsId() const {
  return options_.payType == RechargeGoods::kRedDiamond ? options_.goodsId : "";
}

// Signs the order requests of both the wallet and the card. For 10 yuan of coins ordered by user
// "42" the fields are "1", "10", "1", "42": order type, amount, pay way and own id. The web
// payment signs a different list.
std::string RechargeModeViewController::sign() const {
  return payment::signWith({orderType(), options_.amount.value_or(""), payment::kPayWay, payment::ownId()});
}

// The amount goes along as the preset, or as none when the chooser was opened without one.
void RechargeModeViewController::pushAmountSelection(int32_t way) {
  if (auto screen = makeAmountSelection(options_.roomId, options_.anchorId, options_.amount, way)) {
    customPushViewController(screen, true);
  }
}

void RechargeModeViewController::clickRechargeWithPhoneCard(ui::Control& /*sender*/) {
  logWay("手机充值卡");
  // Phone cards buy coins only; the tap has been logged by then but goes no further for red
  // diamonds.
  if (options_.payType != RechargeGoods::kCoins) return;
  // The operator screen comes from a registered maker, and without one the tap does nothing.
  const auto& maker = RechargeScreens::shared().phoneCardOperators;
  if (!maker) return;
  if (auto screen = maker(options_.roomId, options_.anchorId)) customPushViewController(screen, true);
}

void RechargeModeViewController::clickRechargeWithUnionPay(ui::Control& /*sender*/) {
  if (fixedAmount()) {
    // Dragging the screen away is blocked while the card order is under way. Both answer handlers
    // turn it back on, so a new exit from this request must do the same.
    setNavigationControllerDragEnabled(false);
    showWaitingHUD();
    const auto self = std::static_pointer_cast<RechargeModeViewController>(shared_from_this());
    // The card order carries the own id as its anchor and no room.
    RechargeRequests::sendUnionPayObtainOrderRequestWithType(
        GoodsOrder{PaymentOrder{orderType(), options_.amount.value_or(""), payment::ownId(), payment::kPayWay, sign(),
                                options_.roomId, payment::ownId()},
                   goodsId()},
        self, platform::bindWeak(self, &RechargeModeViewController::unionPayOrderRequestSuccess),
        platform::bindWeak(self, &RechargeModeViewController::orderRequestFail));
    return;
  }
  // Reached by the styles without a fixed amount, and only for coins, as the amount selection
  // offers no red diamonds.
  if (options_.payType == RechargeGoods::kCoins) pushAmountSelection(kWayCardPlugin);
}

void RechargeModeViewController::clickRechargeWithAlipay(ui::Control& sender) {
  logWay("支付宝快捷支付");
  // Without the wallet app the web payment takes over with the same options. That handler logs its
  // own label, so such a tap records two events.
  if (!ui::Application::shared().canOpenURL(payment::kWalletAppURL)) {
    clickRechargeWithWebpay(sender);
    return;
  }
  if (fixedAmount()) {
    // Unlike the card order, this one leaves the drag gesture alone and names the step in the HUD.
    showWaitingHUDWithText(payment::kCreatingOrder);
    const auto self = std::static_pointer_cast<RechargeModeViewController>(shared_from_this());
    RechargeRequests::sendObtainOrderRequestWithType(
        GoodsOrder{PaymentOrder{orderType(), options_.amount.value_or(""), payment::ownId(), payment::kPayWay, sign(),
                                options_.roomId, options_.anchorId},
                   goodsId()},
        self, platform::bindWeak(self, &RechargeModeViewController::orderRequestSuccess),
        platform::bindWeak(self, &RechargeModeViewController::orderRequestFail));
    return;
  }
  if (options_.payType == RechargeGoods::kCoins) pushAmountSelection(kWayWalletApp);
}

void RechargeModeViewController::clickRechargeWithWebpay(ui::Control& /*sender*/) {
  logWay("支付宝网页支付");
  if (fixedAmount()) {
    const std::string amount = options_.amount.value_or("");
    // The web signature covers order type, goods id, amount and own id. It includes the goods id
    // and leaves out the pay way, so sign() can't be used here.
    const std::string webSign = payment::signWith({orderType(), goodsId(), amount, payment::ownId()});
    const std::string url =
        payment::webPayURL(amount, webSign, options_.roomId, options_.anchorId, goodsId(), orderType());
    // The true marks the amount as immutable, which makes the page a recharge of type 1.
    if (auto screen = makeWebRecharge(url, options_.roomId, true, amount)) customPushViewController(screen, true);
    return;
  }
  if (options_.payType == RechargeGoods::kCoins) pushAmountSelection(kWayWebPayment);
}

void RechargeModeViewController::backButtonEvent(ui::Control& /*sender*/) { customPopViewControllerWithLevel(1, true); }

void RechargeModeViewController::orderRequestSuccess(const ResponsePtr& response) {
  // An answer without an order string starts no payment; the HUD is hidden either way.
  if (const auto order = payment::plugString(response)) {
    // The wallet can answer long after the user has left, so the callback holds the screen weakly
    // and drops the result once the screen is gone.
    const std::weak_ptr<RechargeModeViewController> weak =
        std::static_pointer_cast<RechargeModeViewController>(shared_from_this());
    payment::payWithWallet(*order, [weak](const std::optional<platform::WalletResult>& result) {
      if (const auto self = weak.lock()) self->alipayRechargeResult(result);
    });
  }
  hideWaitingHUD();
}

void RechargeModeViewController::unionPayOrderRequestSuccess(const ResponsePtr& response) {
  setNavigationControllerDragEnabled(true);
  if (const auto order = payment::plugString(response)) {
    // The status bar stays hidden for as long as the plugin is open. The flag and the
    // application's setting change together here and are restored together in UPPayPluginResult.
    statusBarHidden_ = true;
    ui::Application::shared().setStatusBarHidden(true);
    platform::UPPayPlugin::shared()->startPay(*order, payment::kCardPluginMode,
                                              std::static_pointer_cast<RechargeModeViewController>(shared_from_this()));
  }
  hideWaitingHUD();
}

// Serves both kinds of order, so it enables the drag gesture even after a wallet order, which
// never disabled it.
void RechargeModeViewController::orderRequestFail(const ResponsePtr& response) {
  setNavigationControllerDragEnabled(true);
  hideWaitingHUD();
  showAutoDismissTextAlert(response->errorInfo);
}

// Publishes the outcome instead of acting on it; the observers from viewDidLoad do the rest. A
// missing result or any status other than "9000" goes the failure way, with the text under
// kRechargeErrorKey.
void RechargeModeViewController::alipayRechargeResult(const std::optional<platform::WalletResult>& result) {
  if (payment::walletPaid(result)) {
    postNotificationName(std::string(kAliPayRechargeInModePageSuccessNotification));
    return;
  }
  platform::NotificationCenter::defaultCenter().post(kAliPayImMutableRechargeFailNotification, this,
                                                     {{kRechargeErrorKey, std::string(kWalletFailedText)}});
}

void RechargeModeViewController::UPPayPluginResult(const std::string& result) {
  // Restored before the result is looked at, so that an unknown word also brings the status bar
  // back, although it posts nothing.
  statusBarHidden_ = false;
  ui::Application::shared().setStatusBarHidden(false);
  if (result == "cancel" || result == "fail") {
    // A cancelled payment is announced just like a failed one. These notification names are not
    // the two that viewDidLoad observes.
    postNotificationName(std::string(kAliPayRechargeFailNotification));
  } else if (result == "success") {
    postNotificationName(std::string(kAliPayRechargeSuccessNotification));
  }
}

// Only coin purchases get the alert, because its text counts coins: an amount of "1" yuan is shown
// as "600".
void RechargeModeViewController::onReceivedAlipayRechargeResultSuccess() {
  if (options_.payType != RechargeGoods::kCoins) return;
  const auto self = std::static_pointer_cast<RechargeModeViewController>(shared_from_this());
  if (auto alert = ResultAlert::initWithTitle(payment::kSuccessTitle, "", ResultAlert::kSuccessType, self,
                                              payment::ownId(), payment::coinsForYuan(options_.amount.value_or("")))) {
    alert->showAlert();
  }
}

void RechargeModeViewController::onReceivedAlipayRechargeReslutFailed(const platform::Notification& notification) {
  // The value is null when the notification carries no error text; the failure screen then gets
  // none.
  const auto* error = notification.value<std::string>(kRechargeErrorKey);
  customPushViewController(
      RechargeReslutFailedViewController::make(error ? std::optional(*error) : std::nullopt, options_.roomId,
                                               RechargePayType::kWalletQuick, true),
      true);
}

// Success is announced before the button is looked at, so listeners hear of it whichever button
// closes the alert.
void RechargeModeViewController::alert(ResultAlert& /*alert*/, int64_t clickedBtnIndex) {
  platform::NotificationCenter::defaultCenter().post(KRechargeSuccessNotification, nullptr);
  if (clickedBtnIndex == kLeftButton) {
    // Style and goods are reset before showOptions runs, as it reads the style: the phone card
    // reappears and the card-plugin option returns to its laid-out position.
    options_.style = RechargeStyle::kFreeAmount;
    options_.payType = RechargeGoods::kCoins;
    showOptions();
  } else if (clickedBtnIndex == kRightButton) {
    // Two levels take away the chooser and the screen that opened it.
    customPopViewControllerWithLevel(2, true);
  }
}
