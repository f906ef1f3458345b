/*
 * Builds the stops that walk the payment and VIP screens, with one function to act and one to tell
 * whether the result shows. Some stops go home and push their own screen, while others go on from
 * what the stop before left, so they can't be freely reordered. Screens are looked for on top of
 * the navigation stack, alerts among the key window's subviews. The card and web stops share a
 * small heap object between action and check, because the outcome comes later than the press.
 */
#include "PaymentWalk.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/NotificationCenter.h"
#include "platform/ObserverToken.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/amount/RechargeAmountSelectViewController.h"
#include "recharge/mode/RechargeModeViewController.h"
#include "recharge/result/RechargeReslutFailedViewController.h"
#include "recharge/result/ResultAlert.h"
#include "recharge/vip/VIPCenterViewController.h"
#include "recharge/web/RechargeViewController.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"
#include "screens/QVNavigationController.h"
#include "screens/QVUIWebView.h"
#include "shell/start/AppDelegate.h"

namespace {

// Null before the app exists; top(), push() and home() all rely on this and then do nothing or
// give null.
std::shared_ptr<QVNavigationController> stack(const WalkContext& c) {
  return c.app ? c.app->qvNavigationController() : nullptr;
}

// Only the topmost screen is looked at: a screen of the right type with another one above it gives
// null.
template <class T>
std::shared_ptr<T> top(const WalkContext& c) {
  const auto navigation = stack(c);
  return navigation ? std::dynamic_pointer_cast<T>(navigation->topViewController()) : nullptr;
}

// Alerts are views on the key window and not screens of the stack, so top() can't find them. The
// first direct subview of the type is taken; deeper views aren't searched.
template <class T>
std::shared_ptr<T> overlay() {
  const auto window = platform::ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  for (const auto& v : window->subviews()) {
    if (auto typed = std::dynamic_pointer_cast<T>(v)) return typed;
  }
  return nullptr;
}

void push(const WalkContext& c, const std::shared_ptr<platform::ui::ViewController>& screen) {
  // Pushed without animation, because some stops ask top() for the new screen in their next line.
  if (const auto navigation = stack(c)) navigation->customPushViewController(screen, false);
}

// Back to the home: alerts closed, every screen above the root popped.
void home(const WalkContext& c) {
  BaseUIViewController::alertViewExist();
  // The result alert hangs on the window itself, so popping the screens would leave it there and a
  // later check for a ResultAlert would find the old one.
  if (const auto alert = overlay<ResultAlert>()) alert->removeFromSuperview();
  if (const auto navigation = stack(c)) navigation->popToRootViewControllerAnimated(false);
}

// The card plugin's answer, as announced while a stop waits for it.
struct CardAnswer {
  // Kept beside the flag, so the observation lasts beyond the action that starts it.
  platform::ObserverToken observer;
  bool succeeded = false;
};

void line(const std::string& text) {
  std::printf("kuvkuv: %s\n", text.c_str());
  std::fflush(stdout);
}

}  // namespace

void addPaymentStops(std::vector<WalkStop>& stops) {
  stops.push_back({"pay-chooser", "the payment-mode chooser",
                   [](WalkContext& c) {
                     // Starting from the root gives this stop a fresh chooser, whatever the
                     // account stops left open.
                     home(c);
                     push(c, RechargeModeViewController::make({}));
                   },
                   [](WalkContext& c) { return top<RechargeModeViewController>(c) != nullptr; }});
  stops.push_back({"pay-amounts", "the wallet's amount grid with the user's badges and balance",
                   [](WalkContext& c) {
                     platform::ui::Control sender;
                     if (const auto chooser = top<RechargeModeViewController>(c))
                       chooser->clickRechargeWithAlipay(sender);
                   },
                   [](WalkContext& c) {
                     const auto amounts = top<RechargeAmountSelectViewController>(c);
                     // The paying stop reads the balance label without a test of its own, so this
                     // one waits until the label exists and has text.
                     return amounts && !amounts->amountButtons().empty() && amounts->userWealthLabel &&
                            !amounts->userWealthLabel->text().empty();
                   }});
  stops.push_back({"pay-wallet-paid", "a wallet payment of the first amount, paid and credited",
                   [](WalkContext& c) {
                     const auto amounts = top<RechargeAmountSelectViewController>(c);
                     if (!amounts) return;
                     // Read before the payment starts, while the label still shows the old
                     // balance.
                     line("pay: balance before the wallet payment: " + amounts->userWealthLabel->text());
                     line("pay: paying " + amounts->rechargeAmount() + " yuan with the wallet");
                     platform::ui::Control sender;
                     amounts->onClickNextStep(sender);
                   },
                   [](WalkContext&) { return overlay<CommandAlertView>() != nullptr; }, std::chrono::seconds(20)});
  // The chooser observes neither answer of the card plugin (the amount selection and the
  // red-diamond purchase do): the stop waits for the plugin's success to be announced.
  auto cardAnswer = std::make_shared<CardAnswer>();
  // Held by a shared pointer, since both functions run after addPaymentStops() has returned.
  stops.push_back({"pay-card-paid", "a fixed-amount card payment in the chooser, the card plugin's success announced",
                   [cardAnswer](WalkContext& c) {
                     home(c);
                     // Cleared on each run, so a success announced earlier can't end this wait.
                     cardAnswer->succeeded = false;
                     // Observed before the press, so a quick answer isn't missed. The name speaks
                     // of AliPay, but this is the announcement the stop waits for after a card
                     // payment. It is not tied to one order.
                     cardAnswer->observer = platform::NotificationCenter::defaultCenter().observe(
                         kAliPayRechargeSuccessNotification, nullptr,
                         [cardAnswer](const platform::Notification&) { cardAnswer->succeeded = true; });
                     // The last value is the fixed amount, "1" for 1 yuan; with it the chooser
                     // pays directly, without the amount grid in between.
                     push(c, RechargeModeViewController::make(
                                 {"", "", RechargeGoods::kCoins, RechargeStyle::kFixedCoins, "", std::string("1")}));
                     platform::ui::Control sender;
                     if (const auto chooser = top<RechargeModeViewController>(c)) {
                       line("pay: paying 1 yuan with the card plugin");
                       chooser->clickRechargeWithUnionPay(sender);
                     }
                   },
                   [cardAnswer](WalkContext&) { return cardAnswer->succeeded; }, std::chrono::seconds(20)});
  // Doesn't go home first: it presses the wallet in the chooser that the card stop left on top,
  // which still has the fixed amount of 1 yuan. Put a stop in between that changes the top screen
  // and nothing would be paid here.
  stops.push_back({"pay-result-success", "the result alert of a paid fixed amount",
                   [](WalkContext& c) {
                     // The wallet of the chooser for a fixed amount answers with the result alert.
                     if (const auto chooser = top<RechargeModeViewController>(c)) {
                       platform::ui::Control sender;
                       line("pay: paying 1 yuan with the wallet in the chooser");
                       chooser->clickRechargeWithAlipay(sender);
                     }
                   },
                   [](WalkContext&) { return overlay<ResultAlert>() != nullptr; }, std::chrono::seconds(20)});
  stops.push_back({"pay-result-submitted", "the result alert of a submitted order",
                   [](WalkContext&) {
                     // The check looks only for the type, so the success alert of the stop before
                     // would satisfy it at once. It has to be removed before the new one is shown.
                     if (const auto alert = overlay<ResultAlert>()) alert->removeFromSuperview();
                     // Made directly and not by a payment, so the submitted form can be shown
                     // without an order that ends that way.
                     if (auto alert = ResultAlert::initWithTitle("您已提交成功!", "24小时内到账,请注意查收。",
                                                                 ResultAlert::kSubmittedType, {}, "", "")) {
                       alert->showAlert();
                     }
                   },
                   [](WalkContext&) { return overlay<ResultAlert>() != nullptr; }});
  stops.push_back({"pay-failed", "the failure screen of a payment",
                   [](WalkContext& c) {
                     home(c);
                     // No payment fails here either: the screen is pushed with a fixed title,
                     // which makes the stop independent of the kits' answers.
                     push(c, RechargeReslutFailedViewController::make(std::string("支付宝充值失败"), std::nullopt,
                                                                      RechargePayType::kWalletQuick, true));
                   },
                   [](WalkContext& c) { return top<RechargeReslutFailedViewController>(c) != nullptr; },
                   std::chrono::seconds(15), 2.5});
  // The page counts as shown once its load has been seen under way and then over.
  auto webLoad = std::make_shared<bool>(false);
  stops.push_back({"pay-web", "the web recharge page of a wallet web payment (drawn where pages are drawn)",
                   [webLoad](WalkContext& c) {
                     *webLoad = false;
                     // Takes the failure screen away, so the chooser is pushed on the root.
                     home(c);
                     // With the fixed amount "10" the web press leads straight to the page; the
                     // chooser road's web stop reaches it through the amount grid instead.
                     push(c, RechargeModeViewController::make(
                                 {"", "", RechargeGoods::kCoins, RechargeStyle::kFixedCoins, "", std::string("10")}));
                     platform::ui::Control sender;
                     if (const auto chooser = top<RechargeModeViewController>(c))
                       chooser->clickRechargeWithWebpay(sender);
                     // The page starts its load as it is pushed.
                     const auto page = top<RechargeViewController>(c);
                     *webLoad = page && page->webView() && page->webView()->isLoading();
                   },
                   [webLoad](WalkContext& c) {
                     const auto page = top<RechargeViewController>(c);
                     const auto web = page ? page->webView() : nullptr;
                     if (!web) return false;
                     // The load may begin only after the action has looked, so the check notes it
                     // too.
                     if (web->isLoading()) *webLoad = true;
                     // A page that isn't loading is either not started or finished. Flag false
                     // means no load was seen and the wait goes on; flag true means it is over,
                     // and then the HUD must be gone too.
                     return *webLoad && !web->isLoading() && !page->HUD();
                   }});
  stops.push_back({"vip-red-diamond", "the VIP centre's red-diamond page",
                   [](WalkContext& c) {
                     home(c);
                     // Page 1 is the one with the red diamonds, as the check below expects.
                     push(c, VIPCenterViewController::make(1));
                   },
                   [](WalkContext& c) {
                     const auto vip = top<VIPCenterViewController>(c);
                     const auto page = vip ? vip->rechargeRedDiamondVC() : nullptr;
                     // The list exists before its data does, so the member state must also have
                     // been fetched with success.
                     return page && page->listView() && page->isRequestMemberStateSuccess();
                   }});
  stops.push_back({"vip-nobility", "the VIP centre's nobility page",
                   [](WalkContext& c) {
                     if (const auto vip = top<VIPCenterViewController>(c)) {
                       // A press of the bar's second button, as a finger's.
                       const auto bar = vip->segmentButtonNavigation();
                       // Counts buttons only, from 0. For the subviews label, button, line, button
                       // the first button compares 0 and the second 1, so the second is pressed.
                       int index = 0;
                       // Without a bar the list is empty and no button is pressed.
                       for (const auto& v :
                            bar ? bar->subviews() : std::vector<std::shared_ptr<platform::ui::View>>{}) {
                         const auto button = std::dynamic_pointer_cast<platform::ui::Button>(v);
                         if (button && index++ == 1) {
                           button->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
                           // One press is enough, and the bar may change because of it.
                           break;
                         }
                       }
                     }
                   },
                   [](WalkContext& c) {
                     const auto vip = top<VIPCenterViewController>(c);
                     const auto page = vip ? vip->nobilityPrivilegeVC() : nullptr;
                     // The red-diamond page must be gone, which tells the switch from a centre
                     // holding both pages. A charge sum above 0 shows that the page's figures have
                     // arrived, and the HUD must have left.
                     return page && !vip->rechargeRedDiamondVC() && page->progressSumCharge() > 0 && !page->HUD();
                   },
                   std::chrono::seconds(15), 1.2});
  // A stack of one screen means that only the root is left, so the walk goes on from the same
  // place it began.
  stops.push_back({"vip-home", "home again after the VIP centre", [](WalkContext& c) { home(c); },
                   [](WalkContext& c) { return stack(c) && stack(c)->viewControllers().size() == 1; }});
}
