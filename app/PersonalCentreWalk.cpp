#include "PersonalCentreWalk.h"

#include <memory>

#include "account/personal/PersonalCenterPageController.h"
#include "dataservice/UserManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"
#include "screens/CommandAlertView.h"
#include "screens/QVNavigationController.h"
#include "shell/daily/DailyActivityPopup.h"
#include "shell/daily/DailyActivityViewController.h"
#include "shell/main/MainViewController.h"
#include "shell/start/AppDelegate.h"

// Named, so the app's unity build keeps these apart from the other walks' helpers.
namespace personal_centre_walk {

constexpr int kPersonalTabTag = 103;

std::shared_ptr<PersonalCenterPageController> centre(const WalkContext& c) {
  const auto main = c.app ? c.app->mainViewController() : nullptr;
  if (!main) return nullptr;
  for (const auto& child : main->childViewControllers()) {
    if (auto screen = std::dynamic_pointer_cast<PersonalCenterPageController>(child)) return screen;
  }
  return nullptr;
}

std::shared_ptr<CommandAlertView> shownAlert(const WalkContext& c) {
  for (const auto& view : c.app->window()->subviews()) {
    auto alert = std::dynamic_pointer_cast<CommandAlertView>(view);
    if (alert && alert->isVisible()) return alert;
  }
  return nullptr;
}

// Closes the day's activity popup a login before left over the home, as its close button does.
void closeDailyPopup(const MainViewController& main) {
  const auto& daily = main.dailyActivityPopup();
  if (!daily || !daily->isShowingDailyActivityPage() || !daily->popup()) return;
  platform::ui::Control close;
  daily->popup()->clickToClose(close);
}

bool dailyPopupShows(const WalkContext& c) {
  const auto main = c.app->mainViewController();
  return main && main->dailyActivityPopup() && main->dailyActivityPopup()->isShowingDailyActivityPage();
}

// The personal tab of the home, as a finger chooses it, past what the stops before left open.
void openTab(WalkContext& c) {
  BaseUIViewController::alertViewExist();
  c.app->qvNavigationController()->popToRootViewControllerAnimated(false);
  const auto main = c.app->mainViewController();
  if (!main || !main->isViewLoaded()) return;
  closeDailyPopup(*main);
  if (const auto tab = std::dynamic_pointer_cast<platform::ui::Button>(main->view()->viewWithTag(kPersonalTabTag))) {
    tab->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
  }
}

}  // namespace personal_centre_walk

void addPersonalCentreStops(std::vector<WalkStop>& stops) {
  using namespace personal_centre_walk;
  stops.push_back({"personal-centre", "the personal centre: avatar, name, id, balance, the menu", openTab,
                   [](WalkContext& c) {
                     const auto screen = centre(c);
                     if (!screen || !screen->isViewLoaded() || dailyPopupShows(c)) return false;
                     // A guest's centre is ready at once; a user's once the balance came.
                     return !UserManager::shareUserManager().isLogin() ||
                            (screen->userWealthLabel && !screen->userWealthLabel->text().empty());
                   },
                   std::chrono::seconds(15), 1.0});
  stops.push_back({"personal-centre-guest", "the personal centre after its logout: the login button",
                   [](WalkContext& c) {
                     const auto screen = centre(c);
                     if (!screen || !screen->logoutButton) return;
                     screen->logoutButton->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
                     if (const auto alert = shownAlert(c); alert && alert->rightButton()) {
                       alert->rightButton()->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
                     }
                   },
                   [](WalkContext& c) {
                     const auto screen = centre(c);
                     return screen && !screen->isLogin() && !shownAlert(c) && !dailyPopupShows(c);
                   },
                   std::chrono::seconds(10), 1.0});
}
