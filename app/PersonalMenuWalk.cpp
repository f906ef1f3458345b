#include "PersonalMenuWalk.h"

#include <memory>

#include "account/AccountScreens.h"
#include "account/follows/AttentionAnchorViewController.h"
#include "account/follows/AttentionViewController.h"
#include "account/follows/CollectionRoomViewController.h"
#include "account/settings/SystemSettingsViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "screens/QVNavigationController.h"
#include "shell/start/AppDelegate.h"

namespace {

std::shared_ptr<platform::ui::ViewController> top(const WalkContext& c) {
  return c.app && c.app->qvNavigationController() ? c.app->qvNavigationController()->topViewController() : nullptr;
}

template <class T>
std::shared_ptr<T> topAs(const WalkContext& c) {
  return std::dynamic_pointer_cast<T>(top(c));
}

void openFromRoot(WalkContext& c, const std::shared_ptr<BaseUIViewController>& screen) {
  c.app->qvNavigationController()->popToRootViewControllerAnimated(false);
  if (screen) c.app->qvNavigationController()->customPushViewController(screen, true);
}

}  // namespace

void addPersonalMenuStops(std::vector<WalkStop>& stops) {
  stops.push_back({"follows", "the followed anchors, the live mark before those on a microphone",
                   [](WalkContext& c) { openFromRoot(c, AccountScreens::shared().attention()); },
                   [](WalkContext& c) {
                     const auto screen = topAs<AttentionViewController>(c);
                     const auto list = screen ? screen->attentionAnchorVC() : nullptr;
                     return list && list->rowCount() > 0 && !list->HUD();
                   },
                   std::chrono::seconds(15), 1.0});
  stops.push_back({"follows-rooms", "the collected rooms on the second tab",
                   [](WalkContext& c) {
                     // A press on the bar's second button, as a finger's.
                     const auto screen = topAs<AttentionViewController>(c);
                     const auto bar = screen ? screen->segmentButtonNavigation() : nullptr;
                     if (bar && bar->buttons().size() > 1) {
                       bar->buttons()[1]->sendActionsForControlEvents(platform::ui::ControlEventTouchUpInside);
                     }
                   },
                   [](WalkContext& c) {
                     const auto screen = topAs<AttentionViewController>(c);
                     const auto list = screen ? screen->collectionRoomVC() : nullptr;
                     return list && list->rowCount() > 0 && !list->HUD();
                   },
                   std::chrono::seconds(15), 1.5});
  stops.push_back({"settings", "the settings menu with the cache's size",
                   [](WalkContext& c) { openFromRoot(c, AccountScreens::shared().systemSettings()); },
                   [](WalkContext& c) {
                     const auto screen = topAs<SystemSettingsViewController>(c);
                     return screen && !screen->cacheSize().empty();
                   }});
  stops.push_back({"settings-done", "back at the root after the personal menu",
                   [](WalkContext& c) { c.app->qvNavigationController()->popToRootViewControllerAnimated(false); },
                   [](WalkContext& c) {
                     return top(c) == std::static_pointer_cast<platform::ui::ViewController>(c.app->drawerController());
                   }});
}
