/*
 * Plays a user's presses at the personal centre by sending touch events to the real buttons, and
 * finds what is on screen by searching the live controllers and subviews, with no state of its
 * own. The two steps return nothing and stay silent when a screen or button is missing, so a
 * caller learns the outcome by asking the lookups afterwards.
 */
#include "PersonalCentreSteps.h"

#include "account/personal/PersonalCenterPageController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"
#include "screens/QVNavigationController.h"
#include "shell/daily/DailyActivityPopup.h"
#include "shell/daily/DailyActivityViewController.h"
#include "shell/main/MainViewController.h"
#include "shell/start/AppDelegate.h"

namespace centre_steps {

namespace {
constexpr int kPersonalTabTag = 103;
}  // namespace

std::shared_ptr<PersonalCenterPageController> centre(const WalkContext& c) {
  const auto main = c.app ? c.app->mainViewController() : nullptr;
  if (!main) return nullptr;
  // The centre is a child of the main controller, not a pushed screen, so it is searched for here
  // and is null until it has been added.
  for (const auto& child : main->childViewControllers()) {
    if (auto screen = std::dynamic_pointer_cast<PersonalCenterPageController>(child)) return screen;
  }
  return nullptr;
}

std::shared_ptr<CommandAlertView> shownAlert(const WalkContext& c) {
  for (const auto& view : c.app->window()->subviews()) {
    auto alert = std::dynamic_pointer_cast<CommandAlertView>(view);
    // An alert that is still a subview but no longer visible is passed over, and the search goes
    // on.
    if (alert && alert->isVisible()) return alert;
  }
  return nullptr;
}

bool dailyPopupShows(const WalkContext& c) {
  const auto main = c.app->mainViewController();
  return main && main->dailyActivityPopup() && main->dailyActivityPopup()->isShowingDailyActivityPage();
}

void openPersonalTab(const WalkContext& c) {
  BaseUIViewController::alertViewExist();
  c.app->qvNavigationController()->popToRootViewControllerAnimated(false);
  const auto main = c.app->mainViewController();
  if (!main || !main->isViewLoaded()) return;
  if (const auto& daily = main->dailyActivityPopup(); daily && daily->isShowingDailyActivityPage() && daily->popup()) {
    platform::ui::Control close;
    daily->popup()->clickToClose(close);
  }
  if (const auto tab = std::dynamic_pointer_cast<platform::ui::Button>(main->view()->viewWithTag(kPersonalTabTag))) {
    tab->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
  }
}

void logOut(const WalkContext& c) {
  const auto screen = centre(c);
  if (!screen || !screen->logoutButton) return;
  screen->logoutButton->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
  // The confirming alert is looked up in the same call, so it has to be up by the time the logout
  // button's handler returns; otherwise the logout stays unconfirmed.
  if (const auto alert = shownAlert(c); alert && alert->rightButton()) {
    alert->rightButton()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
  }
}

}  // namespace centre_steps
