/*
 * Appends walk stops that take a new user from the login hub through phone registration, logout
 * and login again. Each stop pairs an action that presses or fills what a user would with a check
 * that tells whether the expected screen has arrived. Nothing is passed between stops directly:
 * each looks up the screen on top of the navigation stack again, so they depend on running in
 * order. The phone number and password typed at registration serve again later, to look up the SMS
 * code and to log in.
 */
#include "AccountWalk.h"

#include <cstdio>
#include <memory>
#include <string>

#include "account/AccountTasks.h"
#include "account/LoginHubViewController.h"
#include "account/RegisteredSuccessViewController.h"
#include "account/UserKuvLoginViewController.h"
#include "account/UserRegisteredViewController.h"
#include "dataservice/UserManager.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "screens/QVNavigationController.h"
#include "shell/ShellScreens.h"
#include "shell/start/AppDelegate.h"

namespace {

// The walk's new user: a number of the loopback world and a password of the rules.
constexpr char kPhone[] = "13800138000";
constexpr char kPassword[] = "kuv2026a";

// Null when the app or its navigation controller is missing, so callers need just one null test.
std::shared_ptr<platform::ui::ViewController> top(const WalkContext& c) {
  return c.app && c.app->qvNavigationController() ? c.app->qvNavigationController()->topViewController() : nullptr;
}

// Gives the top screen as a T, or null when another kind of screen is on top. A cast of a null
// pointer is null too, so a missing app looks the same as a wrong screen, and a check built on
// this simply stays false.
template <class T>
std::shared_ptr<T> topAs(const WalkContext& c) {
  return std::dynamic_pointer_cast<T>(top(c));
}

// Nothing is pushed when remindLogin returns null. The login stop looks for the hub right after
// this call, so it relies on the pushed screen being on top at once, even though the push is
// animated.
void openHub(WalkContext& c) {
  // As the personal centre opens it: from a screen, popping itself when skipped.
  if (auto hub = ShellScreens::shared().remindLogin(RemindLoginViewController::PushType::kScreen,
                                                    RemindLoginViewController::DragBack::kOn, {}))
    c.app->qvNavigationController()->customPushViewController(hub, true);
}

// The home counts as showing only when the drawer controller itself is the top screen, compared by
// pointer after casting it to the base type. c.app must be set.
bool homeShows(const WalkContext& c) {
  return top(c) == std::static_pointer_cast<platform::ui::ViewController>(c.app->drawerController());
}

}  // namespace

// The order of the pushes is the order of the story. Other stop lists look for the names
// "register-success" leads up to, notably "logged-out", so renaming that stop moves where they are
// inserted.
void addAccountStops(std::vector<WalkStop>& stops) {
  stops.push_back({"login-hub", "the login hub (own account, registration, QQ and Weibo)", openHub,
                   [](WalkContext& c) { return topAs<LoginHubViewController>(c) != nullptr; }});
  stops.push_back({"register-phone", "registration by phone",
                   [](WalkContext& c) {
                     // When the hub is not on top the press is skipped, and the check below then
                     // has no registration screen to find.
                     if (const auto hub = topAs<LoginHubViewController>(c)) hub->registerButtonEvent();
                   },
                   [](WalkContext& c) {
                     const auto screen = topAs<UserRegisteredViewController>(c);
                     return screen && screen->phonePage();
                   }});
  stops.push_back({"register-picture-code", "the picture code asked before an SMS is sent",
                   [](WalkContext& c) {
                     const auto screen = topAs<UserRegisteredViewController>(c);
                     if (!screen || !screen->phonePage()) return;
                     // Both fields are filled before the button event, so the request for a code
                     // starts from a complete form.
                     const auto page = screen->phonePage();
                     page->phoneTextField->setText(kPhone);
                     page->passwordTF->setText(kPassword);
                     page->getVerificationCodeButtonEvent();
                   },
                   [](WalkContext& c) {
                     const auto screen = topAs<UserRegisteredViewController>(c);
                     // The popup alone is not enough: the next stop copies the picture's code,
                     // which must have arrived by then.
                     return screen && screen->phonePage()->popupShown() &&
                            !screen->phonePage()->picture().verifyCode().empty();
                   }});
  stops.push_back({"register-account", "registration of a KuvKuv number (the SMS was sent meanwhile)",
                   [](WalkContext& c) {
                     const auto screen = topAs<UserRegisteredViewController>(c);
                     if (!screen) return;
                     // The code the picture shows is the one its cookie carries.
                     const auto page = screen->phonePage();
                     // The code goes into the field before the send, which needs it for the SMS
                     // request.
                     page->verifyCodeTextField->setText(page->picture().verifyCode());
                     page->sendMessageAuthenticationCode();
                     // Index 1 is the account page and 0 the phone page. The selection is set and
                     // the screen's own handler called with the same index, so the segment and the
                     // page shown agree.
                     screen->segment()->setCurrentSelectedIndex(1);
                     screen->buttonSelectedWithIndex(1, *screen->segment());
                   },
                   [](WalkContext& c) {
                     const auto screen = topAs<UserRegisteredViewController>(c);
                     // Two answers are awaited: the account page's own picture code, and the phone
                     // page no longer allowing a picture request, taken here as the sign that the
                     // SMS request went through.
                     return screen && screen->accountPage() && !screen->accountPage()->picture().verifyCode().empty() &&
                            !screen->phonePage()->canRequestImageVerify();
                   },
                   std::chrono::seconds(15), 2.2});
  stops.push_back({"register-success", "the success page after a registration by phone",
                   [](WalkContext& c) {
                     const auto screen = topAs<UserRegisteredViewController>(c);
                     if (!screen) return;
                     // Back to the phone page, where the SMS code has to be entered.
                     screen->segment()->setCurrentSelectedIndex(0);
                     screen->buttonSelectedWithIndex(0, *screen->segment());
                     // The lookup function is optional. Without it, or without a code for this
                     // number, the stop returns before submitting, and the success page is not
                     // reached.
                     const auto code = c.smsCodeFor ? c.smsCodeFor(kPhone) : std::nullopt;
                     if (!code) return;
                     std::printf("kuvkuv: the loopback service's SMS to %s: %s\n", kPhone, code->c_str());
                     screen->phonePage()->verificationCodeTF->setText(*code);
                     screen->phonePage()->registeredButtonEvent();
                   },
                   // Ready once its banners answered and the newbie tasks' flag is up: the next
                   // stop's button leads to the task list only then. The home asks for the
                   // activities at the login as well, and each of the two answers sets the flag
                   // from its own list, in whichever order they come.
                   [](WalkContext& c) {
                     const auto success = topAs<RegisteredSuccessViewController>(c);
                     return success && !success->indexBannerItemArray().empty() &&
                            accountNewbieTasks().isMeetTaskConditions();
                   },
                   std::chrono::seconds(15), 1.5});
  stops.push_back({"logged-out", "home again after entering and logging out",
                   [](WalkContext& c) {
                     // If the newbie-task stops have already pressed this button and moved on, the
                     // success page is no longer on top and this branch is skipped. The number is
                     // printed before the button leaves the page.
                     if (const auto success = topAs<RegisteredSuccessViewController>(c)) {
                       std::printf("kuvkuv: registered KuvKuv number %s\n", success->accountTV->text().c_str());
                       success->enterKuvKuvButton();
                     }
                     // Past the newbie tasks the success page may have led to.
                     BaseUIViewController::alertViewExist();
                     // Popping without animation brings the home to the top before the logout is
                     // announced.
                     c.app->qvNavigationController()->popToRootViewControllerAnimated(false);
                     platform::NotificationCenter::defaultCenter().post(NSUserLogOutNoticication);
                   },
                   [](WalkContext& c) { return homeShows(c) && !UserManager::shareUserManager().isLogin(); }});
  stops.push_back({"login-account", "the own-account login with the new KuvKuv number",
                   [](WalkContext& c) {
                     // The hub is opened anew, since the logout stop ended on the home. Its login
                     // button must then put the login page on top at once for the password to be
                     // typed.
                     openHub(c);
                     if (const auto hub = topAs<LoginHubViewController>(c)) hub->QVUserLoginButtonEvent();
                     // The account is kept; the password went with the logout.
                     if (const auto login = topAs<UserKuvLoginViewController>(c))
                       login->passwordTextField->setText(kPassword);
                   },
                   [](WalkContext& c) {
                     const auto login = topAs<UserKuvLoginViewController>(c);
                     // The walk types no account here, so a filled field shows that the page
                     // restored the registered number itself. The next stop logs in with it.
                     return login && !login->accountTextField->text().empty();
                   }});
  stops.push_back({"logged-in", "home, logged in with the new KuvKuv number",
                   [](WalkContext& c) {
                     if (const auto login = topAs<UserKuvLoginViewController>(c)) login->loginButtonEvent();
                   },
                   [](WalkContext& c) { return homeShows(c) && UserManager::shareUserManager().isLogin(); }});
}
