/*
 * Builds the stops for a room that is already open, switching its tabs by index and reading the
 * result from the tab's controller. The scrolled stop works on the audience tab selected by the
 * stop before it and does not select it again, so the two must stay in this order. Without a room
 * on top the lookups give null and the actions do nothing.
 */
#include "RoomInfoWalk.h"

#include <algorithm>

#include "liveroom/QVLiveRoomViewController.h"
#include "platform/ui/TableView.h"
#include "roomchat/roominfo/QVRoomInfoLiteTab.h"
#include "screens/QVNavigationController.h"
#include "screens/QVSlideSwitchView.h"
#include "shell/start/AppDelegate.h"

namespace {

namespace ui = platform::ui;

// Enough users that the list scrolls (the loopback room fills up over a few seconds).
constexpr size_t kAudienceShown = 20;
// The scrolled stop starts its list at this row and folds out the row two below it.
constexpr int kScrolledFirstRow = 12;

std::shared_ptr<QVLiveRoomViewController> roomScreen(const WalkContext& c) {
  if (!c.app || !c.app->qvNavigationController()) return nullptr;
  return std::dynamic_pointer_cast<QVLiveRoomViewController>(c.app->qvNavigationController()->topViewController());
}

std::shared_ptr<QVRoomInfoLiteTab> audienceTab(const WalkContext& c) {
  auto room = roomScreen(c);
  return room ? std::dynamic_pointer_cast<QVRoomInfoLiteTab>(room->roomInfoLiteViewController()) : nullptr;
}

void selectTab(const WalkContext& c, std::size_t index) {
  if (auto room = roomScreen(c); room && room->slideSwitchView()) room->slideSwitchView()->setCurrentIndex(index);
}

}  // namespace

std::vector<WalkStop> roomInfoWalkStops() {
  std::vector<WalkStop> stops;
  stops.push_back({"audience", "the room's audience tab", [](WalkContext& c) { selectTab(c, 2); },
                   [](WalkContext& c) {
                     auto tab = audienceTab(c);
                     // The tab must have appeared and the list must have filled, so the next stop
                     // has enough rows to scroll.
                     return tab && tab->isRoomInfoViewAppear() && tab->audience().count() >= kAudienceShown;
                   },
                   std::chrono::seconds(20), 1.5});
  stops.push_back({"audience-folded", "the audience scrolled down, a row folded out",
                   [](WalkContext& c) {
                     auto tab = audienceTab(c);
                     if (!tab || !tab->listTableView()) return;
                     const auto& table = tab->listTableView();
                     const int rows = static_cast<int>(tab->audience().count());
                     // With no rows, rows - 1 below would give the index -1.
                     if (rows == 0) return;
                     // Both rows are clamped to the last one. With 40 users the list starts at row
                     // 12 and row 14 is folded out; with 5 users both become row 4.
                     const int first = std::min(kScrolledFirstRow, rows - 1);
                     table->setContentOffset(ui::Point{0, table->rectForRowAtIndexPath({0, first}).origin.y});
                     // The offset was set from code, not by a drag, so the end of the scrolling is
                     // reported to the tab by hand.
                     tab->scrollViewDidEndDecelerating(*table);
                     tab->didSelectRowAtIndexPath(*table, ui::IndexPath{0, std::min(first + 2, rows - 1)});
                   },
                   [](WalkContext& c) {
                     auto tab = audienceTab(c);
                     // A negative index means that no row is folded out.
                     return tab && tab->audience().currentSelectedIndex() >= 0;
                   },
                   std::chrono::seconds(10), 1.5});
  stops.push_back({"more", "the room's more tab", [](WalkContext& c) { selectTab(c, 3); },
                   [](WalkContext& c) {
                     auto room = roomScreen(c);
                     return room && room->roomTabMoreInfoViewController() &&
                            room->roomTabMoreInfoViewController()->isViewLoaded();
                   }});
  return stops;
}
