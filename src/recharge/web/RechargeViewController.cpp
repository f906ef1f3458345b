/*
 * Runs a recharge in a web page and turns the page's in-app links into native actions. Each load
 * request passes through shouldStartLoadWithRequest(), which hands a recognised link to
 * actOnLink() to start an in-app purchase, open another page or record a payment state. A purchase
 * locks the screen until its callback reports a non-zero code or the receipt notification arrives.
 * isSuccess_, isInitialPage_ and pageType_ carry the outcome to the back and close buttons, which
 * decide from them whether to leave, step back in the web history or ask first.
 */
#include "recharge/web/RechargeViewController.h"

#include <algorithm>

#include "dataservice/NetConfiguration.h"
#include "foundation/CLocaleNumbers.h"
#include "foundation/CustomUrlItem.h"
#include "foundation/CustomUrlManager.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/LayoutBindings.h"
#include "recharge/QVIAPManager.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/RechargeScreens.h"
#include "recharge/RechargeUser.h"
#include "recharge/mode/PaymentHandOff.h"
#include "recharge/result/RechargeReslutFailedViewController.h"
#include "screens/WebLoginCookies.h"

namespace ui = platform::ui;

namespace {

constexpr char kUncheckedText[] = "网络不稳定,请稍候刷新您的帐户信息";
constexpr char kNoCalloutScript[] = "document.documentElement.style.webkitTouchCallout='none';";
constexpr char kReloadName[] = "rechargePageReload";
constexpr double kReloadAfterPaidSeconds = 2.0;
constexpr int kCoinsPerYuan = 600;
// The page-state link's keys: "16" what it reports, "15" whether it went well.
constexpr char kStateKey[] = "16";
constexpr char kResultKey[] = "15";
constexpr char kProductTypeKey[] = "13";

// A missing key reads as an empty string, so comparisons with "1" and "0" both fail and no outcome
// is recorded.
std::string keyOf(const std::map<std::string, std::string>& keys, const char* key) {
  const auto it = keys.find(key);
  return it == keys.end() ? std::string() : it->second;
}

}  // namespace

std::shared_ptr<RechargeViewController> RechargeViewController::make(int32_t rechargeType, const std::string& customUrl,
                                                                     const std::string& roomId, bool isImmutable,
                                                                     const std::string& amount,
                                                                     std::shared_ptr<QVIAPManager> iapManager) {
  auto screen = make(rechargeType, std::move(iapManager));
  // Type 1 makes every later reload use customUrl_, whatever recharge type is passed along.
  screen->rechargeUrlType_ = 1;
  screen->customUrl_ = customUrl;
  screen->roomID_ = roomId;
  screen->isImmutable_ = isImmutable;
  screen->rechargeAmount_ = amount;
  return screen;
}

std::shared_ptr<RechargeViewController> RechargeViewController::make(int32_t rechargeType,
                                                                     std::shared_ptr<QVIAPManager> iapManager) {
  auto screen = std::make_shared<RechargeViewController>();
  screen->rechargeType_ = rechargeType;
  screen->iapManager_ = iapManager ? std::move(iapManager) : QVIAPManager::sharedInstance();
  // Has to follow make_shared: shared_from_this() throws in a constructor, where no shared_ptr
  // owns the screen yet.
  screen->observeReceipts();
  return screen;
}

// The observer captures a weak pointer, so the subscription doesn't keep the screen alive. It is
// set up in make(), before the view loads.
void RechargeViewController::observeReceipts() {
  const std::weak_ptr<RechargeViewController> weak =
      std::static_pointer_cast<RechargeViewController>(shared_from_this());
  iapSuccess_ = platform::NotificationCenter::defaultCenter().observe(IAPSuccessNotification, nullptr,
                                                                      [weak](const std::optional<bool>& accepted) {
                                                                        if (const auto s = weak.lock())
                                                                          s->iapSuccessNotice(accepted);
                                                                      });
}

const ui::LayoutBindings& RechargeViewController::layoutBindings() const {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<RechargeViewController>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("contentBgView", &RechargeViewController::contentBgView)
                                              .outlet("rechargeTitle", &RechargeViewController::rechargeTitle)
                                              .action("backButtonEvent:", &RechargeViewController::backButtonEvent)
                                              .action("closeButtonEvent:", &RechargeViewController::closeButtonEvent);
  return table;
}

void RechargeViewController::viewDidLoad() {
  BaseUIWebViewController::viewDidLoad();
  // Only warns the user; the load below is still attempted.
  if (!NetConfiguration::sharedNetConfig().checkNetIsEnable()) {
    showAutoDismissTextAlert(std::string(payment::kNoNetworkText), view());
  }
  NetConfiguration::sharedNetConfig().deleteCommonHTTPCookies();
  if (contentBgView && webView()) {
    webView()->setFrame(contentBgView->bounds());
    contentBgView->addSubview(webView());
  }
  if (rechargeTitle) rechargeTitle->setText("银行卡支付");
  // Recharge type 1 asks for page type "2" and all other values for "1". A custom address ignores
  // this.
  reloadWebViewWithRechargeType(rechargeType_ == 1 ? "2" : "1");
  // make() has already subscribed to the receipt notification, so one that results from this check
  // finds its handler in place.
  iapManager_->checkUncompletedIAP();
}

void RechargeViewController::viewDidUnload() {
  contentBgView = nullptr;
  rechargeTitle = nullptr;
  // A paid order may have queued a reload for two seconds later; without this it could run after
  // the view is gone.
  platform::RunLoop::main().cancelPerforms(this, kReloadName);
  BaseUIWebViewController::viewDidUnload();
}

void RechargeViewController::viewWillDisappear(bool animated) {
  BaseUIWebViewController::viewWillDisappear(animated);
  // lockView() turns the drag gesture off for the navigation controller, so it is turned on again
  // before another screen takes over.
  setNavigationControllerDragEnabled(true);
}

void RechargeViewController::reloadWebViewWithRechargeType(const std::string& type) {
  if (rechargeUrlType_ == 1) {
    loadRequest(customUrl_);
    return;
  }
  const auto& config = NetConfiguration::sharedNetConfig().configItem();
  // Missing configuration values count as empty strings, and an empty type becomes "1": type "2"
  // ends the address in "?type=2", an empty one in "?type=1".
  loadRequest(config.base_url.value_or("") + config.ios_pay_url.value_or("") + "?type=" + (type.empty() ? "1" : type));
}

void RechargeViewController::webViewDidStartLoad(ui::WebView& /*webView*/) {
  if (webView()) showWaitingHUDInView(webView());
}

void RechargeViewController::webViewDidFinishLoad(ui::WebView& webView) {
  BaseUIWebViewController::webViewDidFinishLoad(webView);
  hideWaitingHUD();
  // The style belongs to one document, so it has to be set again after each page load. In WebKit
  // it turns off the long-press callout.
  webView.stringByEvaluatingJavaScriptFromString(kNoCalloutScript);
}

void RechargeViewController::didFailLoadWithError(ui::WebView& webView, const ui::WebError& error) {
  BaseUIWebViewController::didFailLoadWithError(webView, error);
  hideWaitingHUD();
}

// Judges the page on show, not the link. An address without a host gives false, and a payment
// provider's host must equal a list entry exactly, so a subdomain needs an entry of its own.
bool RechargeViewController::linksActHere() const {
  const auto host = getDomainWith(urlString());
  if (!host) return false;
  if (WebLoginCookies::isServiceHost(*host)) return true;
  const auto& providers = RechargeSettings::shared().paymentReturnHosts;
  return std::find(providers.begin(), providers.end(), *host) != providers.end();
}

bool RechargeViewController::shouldStartLoadWithRequest(ui::WebView& webView, const ui::URLRequest& request,
                                                        ui::WebViewNavigationType type) {
  const std::string current = urlString();
  const auto item = CustomUrlManager::seperateUrlWithUrl(request.url);
  if (!item || !item->action) {
    BaseUIWebViewController::shouldStartLoadWithRequest(webView, request, type);
    // An ordinary page clears the old outcome, except during an in-app purchase: the reload after
    // a paid order also comes through here, and isSuccess_ must survive it for Back to leave the
    // screen.
    if (pageType_ != RechargePageType::kInAppPurchase) {
      isSuccess_ = false;
      isInitialPage_ = false;
    }
    return true;
  }
  // An in-app link is no page: the page shown stays the current one, and the link is not loaded.
  if (!linksActHere()) return true;
  setUrlString(current);
  actOnLink(*item->action, item->customUrlDict);
  return false;
}

// Unknown actions and unknown states are ignored.
void RechargeViewController::actOnLink(const std::string& action, const std::map<std::string, std::string>& keys) {
  if (action == CustomUrlActionPagePurchase) {
    // Set before the purchase starts, so page loads from here on keep isSuccess_, and Back no
    // longer leaves just because isInitialPage_ is set.
    pageType_ = RechargePageType::kInAppPurchase;
    currentRechargeType_ = keyOf(keys, kProductTypeKey);
    clickToIap(keyOf(keys, CustomUrlKeyProductId), keyOf(keys, CustomUrlKeyOrderNo), currentRechargeType_);
  } else if (action == CustomUrlActionOpenWebPage) {
    const auto& maker = RechargeScreens::shared().webPage;
    if (maker) {
      if (auto page = maker(keyOf(keys, CustomUrlKeyUrl), "红钻会员介绍")) customPushViewController(page);
    }
  } else if (action == CustomUrlActionRechargeState) {
    const std::string state = keyOf(keys, kStateKey);
    const std::string result = keyOf(keys, kResultKey);
    // State "1" reports a payment result with a screen or alert, "2" records the outcome without
    // showing anything, and "3" marks the page as a starting page, from which Back leaves.
    if (state == "1") {
      pageType_ = RechargePageType::kPaymentResult;
      if (result == "1") reportPaymentResult(true);
      if (result == "0") reportPaymentResult(false);
    } else if (state == "2") {
      pageType_ = RechargePageType::kSubmitted;
      if (result == "1") {
        isSuccess_ = true;
        platform::NotificationCenter::defaultCenter().post(KRechargeSuccessNotification, nullptr);
      } else if (result == "0") {
        isSuccess_ = false;
      }
    } else if (state == "3") {
      isInitialPage_ = true;
    }
  }
}

// Success is recorded and announced before the alert is built, so both stand even if no alert can
// be created. A failure opens the failure screen instead.
void RechargeViewController::reportPaymentResult(bool paid) {
  if (!paid) {
    isSuccess_ = false;
    customPushViewController(
        RechargeReslutFailedViewController::make(std::nullopt, roomID_, RechargePayType::kWalletWeb, isImmutable_));
    return;
  }
  isSuccess_ = true;
  platform::NotificationCenter::defaultCenter().post(KRechargeSuccessNotification, nullptr);
  const auto self = std::static_pointer_cast<RechargeViewController>(shared_from_this());
  std::shared_ptr<CommandAlertView> alert;
  // The tag set in this branch tells commandAlert() to use the deeper pops; the other alerts go
  // without it.
  if (rechargeType_ != 0) {
    alert = CommandAlertView::create(std::string("恭喜您充值成功!"), std::nullopt, self, 0);
    if (!alert) return;
    alert->setLeftButtonTitle(std::string("继续充值"), std::nullopt, std::nullopt);
    alert->setRightButtonTitle(std::string("完成"), std::nullopt, std::nullopt);
    alert->setTag(kSuccessAlertTag);
  } else {
    // The cast drops the fraction before multiplying: an amount read as 12.5 becomes 12, and the
    // alert shows 12 * 600 = 7200.
    const long long yuan = static_cast<long long>(clocale::leadingDouble(rechargeAmount_));
    alert = CommandAlertView::create(
        std::string("您已提交成功!"),
        "您本次为KuvKuv号[" + rechargeUserId() + "]成功充入" + std::to_string(yuan * kCoinsPerYuan) + "KuvKuv币", self,
        0);
    if (!alert) return;
    alert->setLeftButtonTitle(std::string("完成"), std::nullopt, std::nullopt);
    alert->setRightButtonTitle(std::string("继续充值"), std::nullopt, std::nullopt);
  }
  alert->show();
}

// Clears the earlier outcome and locks the screen before calling the manager, so a callback that
// comes at once finds the lock in place to release.
void RechargeViewController::clickToIap(const std::string& productId, const std::string& entrySlip,
                                        const std::string& productType) {
  lockView();
  isSuccess_ = false;
  const std::weak_ptr<RechargeViewController> weak =
      std::static_pointer_cast<RechargeViewController>(shared_from_this());
  iapManager_->purchase(productId, entrySlip, productType, [weak](int32_t code, const std::string&) {
    const auto s = weak.lock();
    // Code 0 leaves the screen locked: the receipt notification decides the outcome and unlocks
    // it.
    if (!s || code == 0) return;
    s->unlockView();
    // Codes outside 1 to 8 unlock the screen without a message.
    if (code >= 1 && code <= 8) s->showAutoDismissTextAlert(QVIAPManager::textForCode(code));
  });
}

// Handles three outcomes. No value reloads the page at once and leaves isSuccess_ alone; true
// shows the paid text and reloads later; false shows a text asking the user to refresh later and
// doesn't reload.
void RechargeViewController::iapSuccessNotice(const std::optional<bool>& accepted) {
  unlockView();
  const auto self = std::static_pointer_cast<RechargeViewController>(shared_from_this());
  const auto reload = [](RechargeViewController& s) { s.reloadWebViewWithRechargeType(s.currentRechargeType_); };
  if (!accepted) {
    reload(*this);
    return;
  }
  isSuccess_ = *accepted;
  if (*accepted) {
    showAutoDismissTextAlert(std::string(payment::kPaidText));
    // The delay leaves the message readable before the page changes. The name is what
    // viewDidUnload() uses to cancel the reload.
    platform::RunLoop::main().performAfterDelay(self, kReloadName, platform::seconds(kReloadAfterPaidSeconds), reload);
  } else {
    showAutoDismissTextAlert(std::string(kUncheckedText));
  }
}

// Blocks the drag gesture so the user can't swipe the screen away during a payment. Each lock
// needs an unlockView(), from either the purchase callback or the receipt handler.
void RechargeViewController::lockView() {
  locked_ = true;
  setNavigationControllerDragEnabled(false);
  showWaitingHUDWithText("正在充值...");
}

void RechargeViewController::unlockView() {
  locked_ = false;
  setNavigationControllerDragEnabled(true);
  hideWaitingHUD();
}

void RechargeViewController::leave() {
  // Stops a running load first, so the page doesn't go on loading while the screen closes.
  if (webView()) webView()->stopLoading();
  customPopViewControllerWithLevel(1, true);
}

void RechargeViewController::backButtonEvent(ui::Control& /*sender*/) {
  // After a success Back leaves at once and skips the web history, which could lead back into the
  // finished payment. A starting page also leaves, unless a purchase was begun from it.
  if (isSuccess_ || (pageType_ != RechargePageType::kInAppPurchase && isInitialPage_)) return leave();
  if (webView() && webView()->canGoBack()) {
    // The HUD is taken down by the load's finish or failure callback.
    showWaitingHUDInView(webView());
    webView()->goBack();
    return;
  }
  leave();
}

void RechargeViewController::closeButtonEvent(ui::Control& /*sender*/) {
  // A finished payment has nothing to abandon, so no question is asked. Otherwise the alert's
  // right button, handled in commandAlert(), closes the screen.
  if (isSuccess_) {
    customPopViewControllerWithLevel(1, true);
    return;
  }
  if (auto alert = CommandAlertView::create(std::string("是否要放弃本次充值？"), std::nullopt,
                                            std::static_pointer_cast<RechargeViewController>(shared_from_this()), 0)) {
    alert->show();
  }
}

void RechargeViewController::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  if (alert.tag() == kSuccessAlertTag) {
    if (clickedBtnIndex == CommandAlertView::kRightButtonIndex) {
      customPopViewControllerWithLevel(3, true);
    } else if (clickedBtnIndex == CommandAlertView::kLeftButtonIndex) {
      // The left button continues recharging: it goes back one screen when isImmutable_ is set and
      // two otherwise, while the right button above goes back three.
      customPopViewControllerWithLevel(isImmutable_ ? 1 : 2, true);
    }
  } else if (clickedBtnIndex == CommandAlertView::kRightButtonIndex) {
    customPopViewControllerWithLevel(1, true);
  }
  platform::NotificationCenter::defaultCenter().post(kCommonRechargeFinishdeNotification, nullptr);
}
