/*
 * Appends two stops that build on each other: the first opens the personal tab and holds until the
 * centre has its data, the second logs out there and holds until the guest's layout is left. The
 * second doesn't open the tab itself, so the order has to stay. Each condition looks the centre up
 * afresh instead of keeping a pointer between calls.
 */
#include "PersonalCentreWalk.h"

#include <memory>

#include "PersonalCentreSteps.h"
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

using centre_steps::centre;
using centre_steps::dailyPopupShows;
using centre_steps::shownAlert;

void openTab(WalkContext& c) { centre_steps::openPersonalTab(c); }

}  // namespace personal_centre_walk

void addPersonalCentreStops(std::vector<WalkStop>& stops) {
  using namespace personal_centre_walk;
  stops.push_back({"personal-centre", "the personal centre: avatar, name, id, balance, the menu", openTab,
                   [](WalkContext& c) {
                     const auto screen = centre(c);
                     // A daily popup that shows after the tab was opened holds the stop back as
                     // well.
                     if (!screen || !screen->isViewLoaded() || dailyPopupShows(c)) return false;
                     // A guest's centre is ready at once; a user's once the balance came.
                     return !UserManager::shareUserManager().isLogin() ||
                            (screen->userWealthLabel && !screen->userWealthLabel->text().empty());
                   },
                   std::chrono::seconds(15), 1.0});
  stops.push_back({"personal-centre-guest", "the personal centre after its logout: the login button",
                   [](WalkContext& c) { centre_steps::logOut(c); },
                   [](WalkContext& c) {
                     const auto screen = centre(c);
                     // The login state alone is not enough: with the user already logged out but
                     // the confirming alert still visible, the stop keeps waiting.
                     return screen && !screen->isLogin() && !shownAlert(c) && !dailyPopupShows(c);
                   },
                   std::chrono::seconds(10), 1.0});
}
