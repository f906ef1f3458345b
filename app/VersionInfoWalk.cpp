/*
 * Adds two consecutive stops to a walk: the first pushes the version information page straight
 * onto the root, the second presses the start button of the guide that page holds. Each looks the
 * guide up again through the navigation stack, so the second works only while the first one's page
 * is still on top.
 */
#include "VersionInfoWalk.h"

#include <memory>

#include "account/settings/VersionInfoViewController.h"
#include "platform/ui/DrawerController.h"
#include "screens/QVNavigationController.h"
#include "shell/start/AppDelegate.h"
#include "shell/terms/GuidanceViewController.h"

// Named, so the app's unity build keeps these apart from the other walks' helpers.
namespace version_info_walk {

std::shared_ptr<platform::ui::ViewController> top(const WalkContext& c) {
  return c.app && c.app->qvNavigationController() ? c.app->qvNavigationController()->topViewController() : nullptr;
}

std::shared_ptr<GuidanceViewController> guideOnTop(const WalkContext& c) {
  const auto page = std::dynamic_pointer_cast<VersionInfoViewController>(top(c));
  // Null both when another page is on top and when this page holds no guide, so one test covers
  // the two.
  return page ? std::dynamic_pointer_cast<GuidanceViewController>(page->guidanceViewController()) : nullptr;
}

}  // namespace version_info_walk

void addVersionInfoStops(std::vector<WalkStop>& stops) {
  stops.push_back({"version-info", "the version information page: the guide pages once more",
                   [](WalkContext& c) {
                     c.app->qvNavigationController()->popToRootViewControllerAnimated(false);
                     c.app->qvNavigationController()->pushViewController(VersionInfoViewController::make(), false);
                   },
                   [](WalkContext& c) { return version_info_walk::guideOnTop(c) != nullptr; }});
  stops.push_back({"version-info-done", "back at the root after the guide's start button",
                   [](WalkContext& c) {
                     if (const auto guide = version_info_walk::guideOnTop(c)) guide->startEnjoyApp();
                   },
                   [](WalkContext& c) {
                     // If no guide was found nothing was pressed, and this check alone decides
                     // whether the stop passes.
                     return version_info_walk::top(c) ==
                            std::static_pointer_cast<platform::ui::ViewController>(c.app->drawerController());
                   },
                   std::chrono::seconds(15), 0.5});
}
