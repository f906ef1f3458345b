/*
 * Inserts activity stops into a list that already holds the account stops and the home stop. The
 * newbie-task pair goes just before the logout, while the new user is still logged in, and the
 * banner stop goes right after the home. Places are found by stop name, so this has to run after
 * those stops were added. The checks wait for pictures and lists that arrive from the service
 * after the screen itself.
 */
#include "ActivityWalk.h"

#include <algorithm>
#include <memory>

#include "account/RegisteredSuccessViewController.h"
#include "activities/ActivityManager.h"
#include "activities/NewTaskViewController.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Window.h"
#include "roomkit/NewbieTasks.h"
#include "screens/AsyncImageView.h"
#include "screens/CommandAlertView.h"
#include "screens/HYCycleScrollView.h"
#include "screens/QVNavigationController.h"
#include "shell/start/AppDelegate.h"

namespace {

// Null when the app or its navigation controller is missing.
std::shared_ptr<platform::ui::ViewController> activityTop(const WalkContext& c) {
  return c.app && c.app->qvNavigationController() ? c.app->qvNavigationController()->topViewController() : nullptr;
}

// The home banner is on screen with its pictures arrived.
bool bannerShows(const WalkContext& c) {
  // The banner must exist, be attached to a window and have the home on top; a banner under
  // another screen does not count.
  const auto banner = ActivityManager::sharedManager()->activityBannerScrollView();
  if (!banner || !banner->window() || activityTop(c) != c.app->drawerController()) return false;
  // Children that are not AsyncImageViews are passed over. One picture without an image is enough
  // to wait: with three pictures and two loaded, the result is false.
  for (const auto& child : banner->scrollView()->subviews()) {
    const auto picture = std::dynamic_pointer_cast<AsyncImageView>(child);
    if (picture && !picture->image()) return false;
  }
  return true;
}

// Null unless the task screen is on top.
std::shared_ptr<NewTaskViewController> taskScreen(const WalkContext& c) {
  return std::dynamic_pointer_cast<NewTaskViewController>(activityTop(c));
}

// Looks at the window's direct subviews, and an alert that is present but not visible does not
// count.
bool alertShows(const WalkContext& c) {
  for (const auto& v : c.app->window()->subviews()) {
    if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(v); alert && alert->isVisible()) return true;
  }
  return false;
}

}  // namespace

void addActivityStops(std::vector<WalkStop>& stops) {
  // The success page of a registration leads to the newbie tasks while their activity runs.
  std::vector<WalkStop> tasks;
  // The two stops are gathered apart first, so that they go in together and in order.
  tasks.push_back({"tasks", "the newbie tasks the success page led to, the online task counting down",
                   [](WalkContext& c) {
                     if (const auto success =
                             std::dynamic_pointer_cast<RegisteredSuccessViewController>(activityTop(c)))
                       success->enterKuvKuvButton();
                   },
                   [](WalkContext& c) {
                     // The list must be filled, the progress HUD gone and the head picture loaded.
                     const auto screen = taskScreen(c);
                     return screen && !screen->itemArray().empty() && !screen->HUD() && screen->headImageView &&
                            screen->headImageView->image();
                   },
                   // The task list and the head picture come from the service one after the other.
                   std::chrono::seconds(30)});
  tasks.push_back({"task-reward", "a newbie-task reward collected",
                   [](WalkContext& c) {
                     const auto screen = taskScreen(c);
                     if (!screen) return;
                     for (const auto& item : screen->itemArray()) {
                       // Status "1" marks the task whose reward is collected here. The return ends
                       // the loop after one click: with statuses "0", "1", "1" only the second
                       // task is clicked.
                       if (item.taskStatus == "1") {
                         screen->receiveButtonClick(item);
                         return;
                       }
                     }
                   },
                   alertShows});
  // With "register-success", "logged-out" the result is "register-success", "tasks",
  // "task-reward", "logged-out". Without a "logged-out" stop the pair goes to the end.
  const auto at = std::find_if(stops.begin(), stops.end(), [](const WalkStop& s) { return s.name == "logged-out"; });
  stops.insert(at, tasks.begin(), tasks.end());
  // The home's banner over its hot list, asked again as a tab switch does.
  const WalkStop banner{"home-banner", "the home's activity banner over the hot list",
                        [](WalkContext&) { ActivityManager::sharedManager()->dealActivityDataRequestType(0, "index"); },
                        bannerShows, std::chrono::seconds(20)};
  // Searched after the insertion above, because inserting into a vector can invalidate earlier
  // iterators. The end iterator must not be advanced, so without a "home" stop the banner is
  // appended.
  const auto home = std::find_if(stops.begin(), stops.end(), [](const WalkStop& s) { return s.name == "home"; });
  stops.insert(home == stops.end() ? home : home + 1, banner);
}
