/*
 * Builds the stops of the two recharge roads, where one function of a stop acts and another tells
 * whether the wanted screen has come. Most actions work on the screen that the stop before left on
 * top and do nothing when it is another one, so the order in which stops are added matters. The
 * helpers look up the navigation stack's top anew at each call instead of keeping screens between
 * stops. Only the web page stop keeps state, a flag shared by its action and its check.
 */
#include "PaymentRoadWalk.h"

#include <cstdio>
#include <memory>
#include <string>

#include "PersonalCentreSteps.h"
#include "account/LoginHubViewController.h"
#include "account/UserKuvLoginViewController.h"
#include "account/personal/PersonalCenterPageController.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "recharge/RechargeIAPViewController.h"
#include "recharge/amount/RechargeAmountSelectViewController.h"
#include "recharge/mode/RechargeModeViewController.h"
#include "recharge/phonecard/RechargePhoneChanelTypeViewController.h"
#include "recharge/web/RechargeViewController.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"
#include "screens/QVNavigationController.h"
#include "screens/QVUIWebView.h"
#include "shell/ShellScreens.h"
#include "shell/daily/DailyActivityPopup.h"
#include "shell/daily/DailyActivityViewController.h"
#include "shell/main/MainViewController.h"
#include "shell/start/AppDelegate.h"

// Named, so the app's unity build keeps these apart from the other walks' helpers.
namespace payment_road_walk {

// The loopback world's demo account of the chooser road (test accounts of that world only).
constexpr char kChooserAccount[] = "880002";
constexpr char kChooserPassword[] = "kuv-demo-2";

void line(const std::string& text) {
  std::printf("kuvkuv: %s\n", text.c_str());
  // Flushed at once, so that a reader of a pipe or a log file sees the line while the walk is
  // still running.
  std::fflush(stdout);
}

// Null while the app or its navigation controller doesn't exist yet, so checks may ask early in a
// start.
std::shared_ptr<platform::ui::ViewController> top(const WalkContext& c) {
  return c.app && c.app->qvNavigationController() ? c.app->qvNavigationController()->topViewController() : nullptr;
}

// Null both when there is no top screen and when it is of another type, so callers need a single
// test.
template <class T>
std::shared_ptr<T> topAs(const WalkContext& c) {
  return std::dynamic_pointer_cast<T>(top(c));
}

// The home counts as showing only when the drawer controller itself is on top, compared by
// pointer; a screen pushed over it makes this false. c.app must be set here, unlike in top().
bool homeShows(const WalkContext& c) {
  return top(c) == std::static_pointer_cast<platform::ui::ViewController>(c.app->drawerController());
}

bool loggedInAs(const std::string& account) {
  auto& users = UserManager::shareUserManager();
  // The login flag alone isn't enough: the user item must be there too and carry this very ID, so
  // a login left over from another account doesn't pass.
  return users.isLogin() && users.userItem() && users.userItem()->userID == account;
}

using centre_steps::centre;
using centre_steps::openPersonalTab;
using centre_steps::shownAlert;

// The personal centre's recharge button: the entry rule picks the first screen of the road.
void pressRecharge(WalkContext& c) {
  // The tab has to be opened first, because the centre's screen and its button are looked up right
  // after it. The press is sent as a touch event, so the button's own handlers run as they do for
  // a user. When the screen or the button isn't there, nothing is pressed and the stop's check
  // decides.
  openPersonalTab(c);
  const auto screen = centre(c);
  if (screen && screen->rechargeButton) {
    screen->rechargeButton->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
  }
}

// Back to the chooser the road's first press opened.
void backToChooser(const WalkContext& c) {
  // The wallet payment leaves an alert showing, which has to go before the next screen is opened.
  BaseUIViewController::alertViewExist();
  const auto navigation = c.app->qvNavigationController();
  // Searches the existing stack instead of making a new chooser, so the one opened by the recharge
  // button is used again. Without a chooser in the stack the screens stay as they are.
  for (const auto& screen : navigation->viewControllers()) {
    if (std::dynamic_pointer_cast<RechargeModeViewController>(screen)) {
      // Popped without animation, since the calling stops look for the chooser on top straight
      // afterwards.
      navigation->popToViewController(screen.get(), false);
      return;
    }
  }
}

}  // namespace payment_road_walk

void addStoreRoadStop(std::vector<WalkStop>& stops) {
  using namespace payment_road_walk;
  stops.push_back({"store-road", "the personal centre's recharge: the store's coin list, the road of this account",
                   pressRecharge,
                   [](WalkContext& c) {
                     const auto list = topAs<RechargeIAPViewController>(c);
                     // Rows alone don't end the wait: the balance text must be there as well, so
                     // the stop isn't taken with half of its content.
                     return list && list->viewModel().rowCount() > 0 && !list->viewModel().wealthText.empty();
                   },
                   std::chrono::seconds(15), 1.0});
}

void addChooserAccountLoginStops(std::vector<WalkStop>& stops) {
  using namespace payment_road_walk;
  // Filling in the form and pressing login are two stops, so the walk also halts at the filled
  // form before it is sent. The second stop depends on the form still being on top.
  stops.push_back({"chooser-account-login", "the own-account login with demo account 880002 (the chooser road)",
                   [](WalkContext& c) {
                     openPersonalTab(c);
                     // As the personal centre opens it: from a screen, popping itself when skipped.
                     if (auto hub = ShellScreens::shared().remindLogin(RemindLoginViewController::PushType::kScreen,
                                                                       RemindLoginViewController::DragBack::kOn, {}))
                       c.app->qvNavigationController()->customPushViewController(hub, false);
                     // The hub's button opens the login form, and the next line looks for that
                     // form within the same action, so the two lines can't change places.
                     if (const auto hub = topAs<LoginHubViewController>(c)) hub->QVUserLoginButtonEvent();
                     if (const auto login = topAs<UserKuvLoginViewController>(c)) {
                       login->accountTextField->setText(kChooserAccount);
                       login->passwordTextField->setText(kChooserPassword);
                     }
                   },
                   [](WalkContext& c) {
                     const auto login = topAs<UserKuvLoginViewController>(c);
                     // Reads the account back from the field, which shows both that the form is on
                     // top and that it was filled.
                     return login && login->accountTextField->text() == kChooserAccount;
                   }});
  stops.push_back({"chooser-account-home", "home, logged in as 880002: its road comes with the next start",
                   [](WalkContext& c) {
                     if (const auto login = topAs<UserKuvLoginViewController>(c)) login->loginButtonEvent();
                   },
                   [](WalkContext& c) {
                     // The home on top isn't proof of a login, and a login may be known before the
                     // home is back, so both are asked for.
                     if (!homeShows(c) || !loggedInAs(kChooserAccount)) return false;
                     // Printed by the check and not by the action, because only here is the login
                     // known to have worked.
                     line(std::string("logged in as ") + kChooserAccount +
                          ", who pays through the payment-mode chooser: a start again on this sandbox "
                          "(--chooser-road) walks that road");
                     return true;
                   }});
}

std::vector<WalkStop> chooserRoadStops() {
  using namespace payment_road_walk;
  std::vector<WalkStop> stops;
  stops.push_back({"road-home", "the home of a start as 880002",
                   [](WalkContext& c) {
                     // The callback is optional; when set it is called before the wait for the
                     // splash to go, the home to show and the remembered account to be logged in.
                     if (c.releaseInitAnswer) c.releaseInitAnswer();
                   },
                   [](WalkContext& c) { return !c.app->showsSplash() && homeShows(c) && loggedInAs(kChooserAccount); },
                   std::chrono::seconds(20)});
  stops.push_back({"road-chooser", "the personal centre's recharge of 880002: the payment-mode chooser", pressRecharge,
                   [](WalkContext& c) { return topAs<RechargeModeViewController>(c) != nullptr; }});
  stops.push_back({"road-amounts", "the wallet's amounts, with the balance of 880002",
                   [](WalkContext& c) {
                     // The click handlers take the control that was pressed. The walk calls them
                     // directly, so it passes a bare control of its own.
                     platform::ui::Control sender;
                     if (const auto chooser = topAs<RechargeModeViewController>(c))
                       chooser->clickRechargeWithAlipay(sender);
                   },
                   [](WalkContext& c) {
                     const auto amounts = topAs<RechargeAmountSelectViewController>(c);
                     // The next stop reads the balance label without testing it, so this check
                     // must hold back until the label exists and has text.
                     return amounts && !amounts->amountButtons().empty() && amounts->userWealthLabel &&
                            !amounts->userWealthLabel->text().empty();
                   }});
  stops.push_back({"road-wallet-paid", "the first amount paid with the wallet, credited",
                   [](WalkContext& c) {
                     const auto amounts = topAs<RechargeAmountSelectViewController>(c);
                     if (!amounts) return;
                     // Printed before the press, while the label still holds the balance from
                     // before the payment.
                     line("road: balance before: " + amounts->userWealthLabel->text() + "; paying " +
                          amounts->rechargeAmount() + " yuan with the wallet");
                     platform::ui::Control sender;
                     amounts->onClickNextStep(sender);
                   },
                   [](WalkContext& c) { return shownAlert(c) != nullptr; }, std::chrono::seconds(20)});
  stops.push_back({"road-phone-cards", "the chooser's phone cards: the three operators",
                   [](WalkContext& c) {
                     // The amounts screen, and the alert of the payment, lie over the chooser at
                     // this point; without going back topAs() would find no chooser and nothing
                     // would be pressed.
                     backToChooser(c);
                     platform::ui::Control sender;
                     if (const auto chooser = topAs<RechargeModeViewController>(c))
                       chooser->clickRechargeWithPhoneCard(sender);
                   },
                   [](WalkContext& c) { return topAs<RechargePhoneChanelTypeViewController>(c) != nullptr; }});
  stops.push_back({"road-web-amounts", "the chooser's web payment: its amounts",
                   [](WalkContext& c) {
                     backToChooser(c);
                     platform::ui::Control sender;
                     if (const auto chooser = topAs<RechargeModeViewController>(c))
                       chooser->clickRechargeWithWebpay(sender);
                   },
                   [](WalkContext& c) {
                     // The web payment uses the same screen class as the wallet's amounts. Going
                     // back to the chooser has popped the wallet's one, so a match here is the new
                     // screen. The balance isn't waited for, as the next stop doesn't read it.
                     const auto amounts = topAs<RechargeAmountSelectViewController>(c);
                     return amounts && !amounts->amountButtons().empty();
                   }});
  // The page counts as shown once its load has been seen under way and then over.
  auto webLoad = std::make_shared<bool>(false);
  stops.push_back({"road-web", "the web recharge page of the first amount (drawn where pages are drawn)",
                   [webLoad](WalkContext& c) {
                     *webLoad = false;
                     platform::ui::Control sender;
                     if (const auto amounts = topAs<RechargeAmountSelectViewController>(c))
                       amounts->onClickNextStep(sender);
                     // The load can begin during the push and be over before the first check, so
                     // it is looked for here already.
                     const auto page = topAs<RechargeViewController>(c);
                     *webLoad = page && page->webView() && page->webView()->isLoading();
                   },
                   [webLoad](WalkContext& c) {
                     const auto page = topAs<RechargeViewController>(c);
                     const auto web = page ? page->webView() : nullptr;
                     if (!web) return false;
                     // Catches a load that began only after the action had looked.
                     if (web->isLoading()) *webLoad = true;
                     // Not loading has two meanings, which the flag tells apart: with false the
                     // load hasn't been seen yet and the stop waits on, with true it is over. The
                     // page's HUD must be gone as well.
                     return *webLoad && !web->isLoading() && !page->HUD();
                   }});
  stops.push_back({"road-logged-out", "the personal centre after 880002 logs out: the sandbox is a guest's again",
                   [](WalkContext& c) {
                     // The logout starts from the personal centre, so its tab is opened first.
                     openPersonalTab(c);
                     centre_steps::logOut(c);
                   },
                   [](WalkContext& c) {
                     const auto screen = centre(c);
                     // A centre that is logged out but still has an alert over it doesn't count
                     // yet.
                     return screen && !screen->isLogin() && !shownAlert(c);
                   },
                   std::chrono::seconds(10), 1.0});
  return stops;
}
