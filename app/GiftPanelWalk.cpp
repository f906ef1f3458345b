/*
 * Appends three stops that drive the gift panel as taps would: enter the room, open the panel,
 * send a gift. The order matters, since each later stop finds its screen through the room that the
 * first one leaves on top of the navigation. An act that misses something it needs returns
 * quietly, and the stop's ready check then decides the outcome.
 */
#include "GiftPanelWalk.h"

#include <cstdio>
#include <memory>
#include <string>

#include "dataservice/QVRoomItem.h"
#include "gifts/panel/GiftPanelViewController.h"
#include "gifts/panel/GiftSendEvents.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "recharge/result/ResultAlert.h"
#include "screens/BaseUIViewController.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"
#include "shell/start/AppDelegate.h"

namespace {

// Null unless the live room is the top screen, so a stop that asks for it is not ready while
// another screen covers the room.
std::shared_ptr<QVLiveRoomViewController> giftWalkRoom(const WalkContext& c) {
  const auto navigation = c.app ? c.app->qvNavigationController() : nullptr;
  return navigation ? std::dynamic_pointer_cast<QVLiveRoomViewController>(navigation->topViewController()) : nullptr;
}

std::shared_ptr<GiftPanelViewController> giftWalkPanel(const WalkContext& c) {
  const auto screen = giftWalkRoom(c);
  return screen ? std::dynamic_pointer_cast<GiftPanelViewController>(screen->giftViewController()) : nullptr;
}

// The room's report of the walk's own gift, heard once the send went out.
struct GiftWalkReport {
  bool reported = false;
  platform::ObserverToken token;
};

}  // namespace

void addGiftPanelStops(std::vector<WalkStop>& stops) {
  // Shared by the last stop's act and ready closures, which run after this function has returned.
  auto sent = std::make_shared<GiftWalkReport>();
  stops.push_back({"gift-room", "the room again, logged in with coins",
                   [](WalkContext& c) {
                     const auto navigation = c.app ? c.app->qvNavigationController() : nullptr;
                     if (!navigation || c.roomId.empty()) return;
                     // From the home, with no alert of the earlier stops left over it.
                     BaseUIViewController::alertViewExist();
                     if (const auto window = platform::ui::Application::shared().keyWindow()) {
                       // Goes over a copy of the subviews, because removing an alert changes the
                       // window's own list.
                       for (const auto& v : std::vector(window->subviews())) {
                         if (std::dynamic_pointer_cast<ResultAlert>(v)) v->removeFromSuperview();
                       }
                     }
                     navigation->popToRootViewControllerAnimated(false);
                     auto item = std::make_shared<QVRoomItem>();
                     item->roomId = c.roomId;
                     if (auto screen = ScreenHooks::makeLiveRoomScreen(item, std::nullopt)) {
                       navigation->customPushViewController(screen, false);
                     }
                   },
                   [](WalkContext& c) { return giftWalkRoom(c) && QVLiveManager::manager()->currentViewIsPlaying(); },
                   std::chrono::seconds(25)});
  stops.push_back({"gift-panel", "the gift panel open over the room: tabs, gifts, receiver, count, balance",
                   [](WalkContext& c) {
                     if (const auto screen = giftWalkRoom(c)) screen->onClickedGiftButton();
                   },
                   [](WalkContext& c) {
                     // The grid is asked for only once there are tabs. The next stop taps in this
                     // same grid, so it must exist before this stop counts as ready.
                     const auto panel = giftWalkPanel(c);
                     return panel && !panel->tabs().empty() && panel->gridOfTab(0) && panel->selectedUserItem() &&
                            panel->wealthInfoHolderView() && !panel->wealthInfoHolderView()->isHidden();
                   }});
  stops.push_back({"gift-sent", "the room after 66 roses were sent: the room's report of them",
                   [sent](WalkContext& c) {
                     const auto panel = giftWalkPanel(c);
                     if (!panel) return;
                     // Observes before anything is sent, so that a report posted during the send
                     // itself is not missed.
                     sent->token = platform::NotificationCenter::defaultCenter().observe(
                         GiftSendEventCompletedNotification, nullptr,
                         [sent](const platform::Notification&) { sent->reported = true; });
                     const auto grid = panel->gridOfTab(0);
                     // With no gift to tap nothing is sent, and the panel stays open because the
                     // closing press below is not reached.
                     if (!grid || grid->giftsList().empty()) return;
                     grid->giftItemViewTapped(*grid->cellAt(0));
                     // The cast gives null when no view has the tag or when it is not a control;
                     // the gift then goes out with the count the panel already has.
                     auto sixtySix =
                         std::dynamic_pointer_cast<platform::ui::Control>(panel->numberSelectView()->viewWithTag(405));
                     if (sixtySix) panel->onNumberSelectButtonClick(*sixtySix);
                     panel->sendSelectedGift();
                     // Presses the button that opened the panel once more, after the send, as the
                     // stop is to show the room.
                     if (const auto screen = giftWalkRoom(c)) screen->onClickedGiftButton();
                   },
                   [sent](WalkContext& /*c*/) { return sent->reported; }, std::chrono::seconds(10), 1.0});
}
