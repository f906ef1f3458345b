/*
 * Appends the stops that go through the personal menu's screens, each pairing an action with a
 * condition that is read from the topmost controller. Most actions first return to the root and
 * push their screen again, so they don't depend on the stop before. Two do: the collected rooms
 * need the follows screen still on top, and sending the feedback needs the form that the previous
 * stop filled in. The last stop pops back to the drawer controller at the root.
 */
#include "PersonalMenuWalk.h"

#include <memory>

#include "account/AccountScreens.h"
#include "account/follows/AttentionAnchorViewController.h"
#include "account/follows/AttentionViewController.h"
#include "account/follows/CollectionRoomViewController.h"
#include "account/settings/AboutViewController.h"
#include "account/settings/FeedbackViewController.h"
#include "account/settings/PushNotificationsSettingViewController.h"
#include "account/settings/SystemSettingsViewController.h"
#include "foundation/KuvApplication.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "screens/QVNavigationController.h"
#include "shell/start/AppDelegate.h"

// Named, so the app's unity build keeps these apart from the other walks' helpers.
namespace personal_menu_walk {

// Yields null without an app or navigation controller, so a condition built on it reads as not met
// instead of dereferencing nothing.
std::shared_ptr<platform::ui::ViewController> top(const WalkContext& c) {
  return c.app && c.app->qvNavigationController() ? c.app->qvNavigationController()->topViewController() : nullptr;
}

// Null means either that nothing is on top or that the top screen is of another class; the
// conditions treat both as not there yet.
template <class T>
std::shared_ptr<T> topAs(const WalkContext& c) {
  return std::dynamic_pointer_cast<T>(top(c));
}

// Leaves what an earlier stop left open: an alert (a payment's result) would stand over these
// screens, and a room is left through its own way out, which closes its players and session.
void leaveEarlierStops(WalkContext& c) {
  // Alerts are dealt with first, then rooms, and the pop comes last: a room has to be found on the
  // stack before the pop takes it off.
  BaseUIViewController::alertViewExist();
  for (const auto& screen : c.app->qvNavigationController()->viewControllers()) {
    if (const auto room = std::dynamic_pointer_cast<QVLiveRoomViewController>(screen)) room->onClickedShutdownButton();
  }
  c.app->qvNavigationController()->popToRootViewControllerAnimated(false);
}

void openFromRoot(WalkContext& c, const std::shared_ptr<BaseUIViewController>& screen) {
  leaveEarlierStops(c);
  // With a null screen the walk is left at the root, since the earlier screens are already gone.
  if (screen) c.app->qvNavigationController()->customPushViewController(screen, true);
}

// Opens the settings from the root, then the screen of one of its rows.
void openSetting(WalkContext& c, platform::ui::IndexPath row) {
  leaveEarlierStops(c);
  c.app->qvNavigationController()->customPushViewController(AccountScreens::shared().systemSettings(), false);
  // The settings must be on top as soon as the push returns, because they are looked up there and
  // their row is selected in the same call. Selecting goes through the table's delegate method, so
  // the row's own handler opens the next screen.
  const auto settings = topAs<SystemSettingsViewController>(c);
  if (settings && settings->systemSettingTableView()) {
    settings->didSelectRowAtIndexPath(*settings->systemSettingTableView(), row);
  }
}

}  // namespace personal_menu_walk

void addPersonalMenuStops(std::vector<WalkStop>& stops) {
  using namespace personal_menu_walk;
  stops.push_back({"follows", "the followed anchors, the live mark before those on a microphone",
                   [](WalkContext& c) { openFromRoot(c, AccountScreens::shared().attention()); },
                   [](WalkContext& c) {
                     const auto screen = topAs<AttentionViewController>(c);
                     const auto list = screen ? screen->attentionAnchorVC() : nullptr;
                     // An empty list never makes this stop ready: the logged-in user needs at
                     // least one followed anchor, and the loading HUD has to be gone.
                     return list && list->rowCount() > 0 && !list->HUD();
                   },
                   std::chrono::seconds(15), 1.0});
  stops.push_back({"follows-rooms", "the collected rooms on the second tab",
                   [](WalkContext& c) {
                     // A press on the bar's second button, as a finger's.
                     const auto screen = topAs<AttentionViewController>(c);
                     const auto bar = screen ? screen->segmentButtonNavigation() : nullptr;
                     // Index 1 is read only when a second button exists; otherwise nothing is
                     // pressed and the condition alone decides.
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
                     // An empty size text means there is nothing to show yet, so the stop waits
                     // for it.
                     return screen && !screen->cacheSize().empty();
                   }});
  stops.push_back({"push-settings", "the push settings (the desktop's notification answer decides the rows)",
                   [](WalkContext& c) {
                     openSetting(c, {0, 0});
                   },
                   [](WalkContext& c) { return topAs<PushNotificationsSettingViewController>(c) != nullptr; }});
  stops.push_back({"feedback", "feedback with a contact and a text typed",
                   [](WalkContext& c) {
                     // The path is section first, then row, both from zero: {1, 1} is the second
                     // row of the second section.
                     openSetting(c, {1, 1});
                     const auto feedback = topAs<FeedbackViewController>(c);
                     if (!feedback || !feedback->contactTextField() || !feedback->contentTextView()) return;
                     // Typed as a user types: the delegate asks, the counter follows.
                     feedback->contactTextField()->setText("");
                     (void)feedback->contactTextField()->replaceRange({0, 0}, "qq:10001");
                     feedback->contentTextView()->setText("希望能增加夜间模式，晚上看直播更舒服。");
                     // The delegate's change method is called by hand, and after the text is set,
                     // so that its handler reads the new content and not the old.
                     feedback->textViewDidChange(*feedback->contentTextView());
                   },
                   [](WalkContext& c) { return topAs<FeedbackViewController>(c) != nullptr; }});
  stops.push_back({"feedback-sent", "the thanks after the feedback was sent",
                   [](WalkContext& c) {
                     // Sends what the previous stop typed, so that form must still be the top
                     // screen; without it nothing is sent.
                     if (const auto feedback = topAs<FeedbackViewController>(c)) feedback->requestInterface();
                   },
                   [](WalkContext& c) {
                     const auto feedback = topAs<FeedbackViewController>(c);
                     // Both are needed: the thanks alert has to exist and the HUD of the request
                     // has to be gone.
                     return feedback && feedback->textAlertView() && !feedback->HUD();
                   }});
  // The row depends on the channel: "0" selects section 2, row 1, and any other channel selects
  // section 2, row 2.
  stops.push_back({"about", "the about page with its contacts folded out",
                   [](WalkContext& c) {
                     // Channel "0" has no update row: the about page is then the second row.
                     openSetting(c, {2, KuvApplication::channelId() == "0" ? 1 : 2});
                     if (const auto about = topAs<AboutViewController>(c)) {
                       // The handler takes its sender by reference. The control made here lives
                       // until the end of the full expression, so the reference holds for the
                       // whole call.
                       about->animationButtonEvent(*std::make_shared<platform::ui::Control>());
                     }
                   },
                   [](WalkContext& c) {
                     const auto about = topAs<AboutViewController>(c);
                     return about && about->isHit();
                   },
                   std::chrono::seconds(15), 1.0});
  stops.push_back({"settings-done", "back at the root after the personal menu",
                   [](WalkContext& c) { c.app->qvNavigationController()->popToRootViewControllerAnimated(false); },
                   [](WalkContext& c) {
                     // The root of the navigation stack is the drawer controller, so finding that
                     // same object on top means that no screen is left pushed. The cast brings
                     // both pointers to the common base type for the comparison.
                     return top(c) == std::static_pointer_cast<platform::ui::ViewController>(c.app->drawerController());
                   }});
}
