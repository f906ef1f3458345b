/*
 * Adds stops that pay with a phone card, change the nickname and exchange beans for coins. Each
 * action drives the screen on top of the navigation stack by calling its button handlers, and each
 * check reads that screen, the window or the user manager for the result. The card stops form one
 * chain from the operator list to the result alert. The profile stops share a personal information
 * page that is opened afresh from the home, and the new nickname and the exchange dialog carry
 * over from one stop to the next.
 */
#include "CardAndProfileWalk.h"

#include <cstdio>
#include <memory>
#include <string>

#include "account/profile/ChangeNicknameViewController.h"
#include "account/profile/PersonalInfoViewController.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextInputNotifications.h"
#include "platform/ui/Window.h"
#include "recharge/phonecard/RechargeAmountSelectPhoneCardViewController.h"
#include "recharge/phonecard/RechargePhoneChanelTypeViewController.h"
#include "recharge/phonecard/RechargePhoneVerifyViewController.h"
#include "recharge/result/ResultAlert.h"
#include "screens/BaseUIViewController.h"
#include "screens/NoPasteTextField.h"
#include "screens/QVNavigationController.h"
#include "shell/start/AppDelegate.h"

namespace {

// Null without an app; the callers test for it.
std::shared_ptr<QVNavigationController> stackOf(const WalkContext& c) {
  return c.app ? c.app->qvNavigationController() : nullptr;
}

// The top screen as a T, or null when there is no navigation controller or another screen is on
// top.
template <class T>
std::shared_ptr<T> topOf(const WalkContext& c) {
  const auto navigation = stackOf(c);
  return navigation ? std::dynamic_pointer_cast<T>(navigation->topViewController()) : nullptr;
}

// The alert sits in the key window rather than on the navigation stack, so it is looked for among
// the window's direct subviews. The first match is returned, or null.
std::shared_ptr<ResultAlert> resultAlert() {
  const auto window = platform::ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  for (const auto& v : window->subviews()) {
    if (auto alert = std::dynamic_pointer_cast<ResultAlert>(v)) return alert;
  }
  return nullptr;
}

// Back to the home: alerts closed, every screen above the root popped.
void homeAgain(const WalkContext& c) {
  // A ResultAlert is a window subview, so popping screens would leave it in place; it is removed
  // separately. This also keeps the alert of the card payment from covering the profile stops.
  BaseUIViewController::alertViewExist();
  if (const auto alert = resultAlert()) alert->removeFromSuperview();
  if (const auto navigation = stackOf(c)) navigation->popToRootViewControllerAnimated(false);
}

// The flush makes the line appear at once even when the output goes to a pipe or file.
void say(const std::string& text) {
  std::printf("kuvkuv: %s\n", text.c_str());
  std::fflush(stdout);
}

// A China Unicom card of the loopback operators: 15 digits (shown in groups) and 19 of password.
constexpr char kUnicomSerial[] = "8601 2345 6789 012";
constexpr char kUnicomPassword[] = "1234567890123456789";
constexpr char kNewNickname[] = "夜航船KUV";

// A new page is made each time on top of the home, so earlier screens, such as the nickname
// editor, are gone and the balances are loaded again.
void openPersonalInfo(const WalkContext& c) {
  homeAgain(c);
  if (const auto navigation = stackOf(c))
    navigation->customPushViewController(PersonalInfoViewController::make(), false);
}

// The page is ready when its data has come, its HUD is gone and the name label is filled; the
// labels are read or photographed only after that.
bool personalInfoReady(const WalkContext& c) {
  const auto info = topOf<PersonalInfoViewController>(c);
  return info && info->returnData().has_value() && !info->HUD() && !info->userNameLab->text().empty();
}

}  // namespace

void addCardAndProfileStops(std::vector<WalkStop>& stops) {
  stops.push_back({"card-operators", "the phone-card operators",
                   [](WalkContext& c) {
                     // Starts from the home, whatever the stops before left open.
                     homeAgain(c);
                     if (const auto navigation = stackOf(c))
                       navigation->customPushViewController(RechargePhoneChanelTypeViewController::make("", ""), false);
                   },
                   [](WalkContext& c) { return topOf<RechargePhoneChanelTypeViewController>(c) != nullptr; }});
  stops.push_back({"card-values", "China Unicom's card values with the user's header and balance",
                   [](WalkContext& c) {
                     // The handlers take the pressed control; a local one stands for the button
                     // and lives just for the call.
                     platform::ui::Control sender;
                     if (const auto operators = topOf<RechargePhoneChanelTypeViewController>(c))
                       operators->clickPhoneChanelWithCUCC(sender);
                   },
                   [](WalkContext& c) {
                     // An answered price list is not enough: the balance label is filled
                     // separately, and both belong to this stop.
                     const auto values = topOf<RechargeAmountSelectPhoneCardViewController>(c);
                     return values && values->priceListAnswered() && !values->HUD() && values->userWealthLabel &&
                            !values->userWealthLabel->text().empty();
                   }});
  stops.push_back({"card-entry", "the card entry with a China Unicom card typed",
                   [](WalkContext& c) {
                     platform::ui::Control sender;
                     if (const auto values = topOf<RechargeAmountSelectPhoneCardViewController>(c))
                       values->clickNextStep(sender);
                     // The entry page is looked up right after the click, so the click must have
                     // put it on top already. The serial is typed with its spaces: 18 characters
                     // for 15 digits.
                     if (const auto entry = topOf<RechargePhoneVerifyViewController>(c)) {
                       entry->accountTextFied->setText(kUnicomSerial);
                       entry->passwordTextField->setText(kUnicomPassword);
                     }
                   },
                   [](WalkContext& c) { return topOf<RechargePhoneVerifyViewController>(c) != nullptr; }});
  stops.push_back({"card-paid", "the phone card sent, credited and its success alert",
                   [](WalkContext& c) {
                     platform::ui::Control sender;
                     if (const auto entry = topOf<RechargePhoneVerifyViewController>(c)) {
                       // The amount is read from the order before the click sends the card.
                       say("card: sending a China Unicom card of " + entry->order().rechargeAmount + " yuan");
                       entry->clickNextStep(sender);
                     }
                   },
                   [](WalkContext&) { return resultAlert() != nullptr; }, std::chrono::seconds(20)});
  stops.push_back(
      {"profile-info", "the personal information page with its balances", openPersonalInfo, personalInfoReady});
  stops.push_back({"profile-nickname", "the nickname editor with a new name typed",
                   [](WalkContext& c) {
                     platform::ui::Control sender;
                     if (const auto info = topOf<PersonalInfoViewController>(c))
                       info->modifyUserNameButtonEvent(sender);
                     if (const auto editor = topOf<ChangeNicknameViewController>(c)) {
                       editor->nickNameField->setText(kNewNickname);
                       // The text is set by code, so the change notification is posted by hand
                       // with the field as its sender, letting observers of the field react as
                       // they would to typing.
                       platform::NotificationCenter::defaultCenter().post(
                           platform::ui::kTextFieldTextDidChangeNotification, editor->nickNameField.get());
                     }
                   },
                   [](WalkContext& c) { return topOf<ChangeNicknameViewController>(c) != nullptr; }});
  stops.push_back({"profile-renamed", "the nickname changed",
                   [](WalkContext& c) {
                     platform::ui::Control sender;
                     if (const auto editor = topOf<ChangeNicknameViewController>(c)) {
                       say("profile: renaming to " + std::string(kNewNickname));
                       editor->okButtonEvent(sender);
                     }
                   },
                   [](WalkContext& c) {
                     // The editor must still be on top with its alert gone, and the stored user
                     // must carry the new name. Without a user the stop is not ready.
                     const auto editor = topOf<ChangeNicknameViewController>(c);
                     const auto user = UserManager::shareUserManager().userItem();
                     return editor && !editor->alertview() && user && user->userName == kNewNickname;
                   }});
  // The dialog can be opened only once the page has loaded, which the action cannot wait for. The
  // check therefore does it: it returns false until the page is ready, then opens the dialog and
  // types the amount.
  stops.push_back(
      {"profile-exchange", "the bean exchange with an amount typed", [](WalkContext& c) { openPersonalInfo(c); },
       [](WalkContext& c) {
         if (!personalInfoReady(c)) return false;
         const auto info = topOf<PersonalInfoViewController>(c);
         // The check may run many times; this test keeps it from opening a second dialog or
         // printing the balances twice.
         if (!info->exchangeWealthViewController()) {
           platform::ui::Control sender;
           say("profile: balances " + info->qvCoinLabel->text() + " coins, " + info->qvBeanLabel->text() + " beans");
           info->exchangeQVCoinButtonEvent(sender);
           const auto dialog = info->exchangeWealthViewController();
           // The dialog or its panel may be missing, in which case no amount is typed.
           const auto panel = dialog ? dialog->customExchangeWealthView() : nullptr;
           if (panel) panel->exchangeTextField->setText("50");
         }
         return info->exchangeWealthViewController() != nullptr;
       }});
  stops.push_back({"profile-exchanged", "fifty beans exchanged for coins",
                   [](WalkContext& c) {
                     // Any missing link, from page to dialog to panel, leaves the exchange
                     // unpressed.
                     const auto info = topOf<PersonalInfoViewController>(c);
                     const auto dialog = info ? info->exchangeWealthViewController() : nullptr;
                     if (const auto panel = dialog ? dialog->customExchangeWealthView() : nullptr)
                       panel->onClickExchangeKuvCoins();
                   },
                   [](WalkContext& c) {
                     const auto info = topOf<PersonalInfoViewController>(c);
                     // The exchange counts as finished when the HUD and the dialog are gone and
                     // the bean label holds a decimal point: "50.0" passes, "50" does not.
                     const bool done = info && !info->HUD() && !info->exchangeWealthViewController() &&
                                       info->qvBeanLabel->text().find('.') != std::string::npos;
                     // Printed only on success, for comparison with the line printed before the
                     // exchange.
                     if (done)
                       say("profile: balances after the exchange " + info->qvCoinLabel->text() + " coins, " +
                           info->qvBeanLabel->text() + " beans");
                     return done;
                   }});
}
