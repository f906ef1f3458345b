// The stops of the main job's walk, in order. A later screen adds its stop here: what to do to
// reach it, and when it is ready to be looked at.
#include <memory>

#include "AccountWalk.h"
#include "ActivityWalk.h"
#include "BannerWalk.h"
#include "CardAndProfileWalk.h"
#include "ChatInputWalk.h"
#include "DailyPopupWalk.h"
#include "GiftPanelWalk.h"
#include "GiftWalkStops.h"
#include "LotteryWalk.h"
#include "PaymentRoadWalk.h"
#include "PaymentWalk.h"
#include "PersonalCentreWalk.h"
#include "PersonalMenuWalk.h"
#include "RoomInfoWalk.h"
#include "RoomVideo.h"
#include "ShellPagesWalk.h"
#include "VersionInfoWalk.h"
#include "Walk.h"
#include "dataservice/QVRoomItem.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/TableView.h"
#include "roomchat/boards/LiveChatWebBoard.h"
#include "screens/QVNavigationController.h"
#include "shell/ShellNotifications.h"
#include "shell/drawer/CategoryViewController.h"
#include "shell/home/IndexHotDetailListViewController.h"
#include "shell/home/IndexHotViewController.h"
#include "shell/home/IndexViewController.h"
#include "shell/main/MainViewController.h"
#include "shell/start/AppDelegate.h"
#ifndef NDEBUG
#include "platform/ui/Button.h"
#include "shell/diagnostics/ShakeViewController.h"
#endif

namespace {

// Null until the app has its main view controller, so a check polled early finds no page instead
// of following a null pointer.
std::shared_ptr<IndexViewController> homeIndex(const WalkContext& c) {
  return c.app && c.app->mainViewController() ? c.app->mainViewController()->indexViewController() : nullptr;
}

// The page the home index shows of type T with rows, if any.
template <class T>
std::shared_ptr<T> homePage(const WalkContext& c) {
  const auto index = homeIndex(c);
  if (!index) return nullptr;
  // The type picks the page, not its id: the first entry that casts to T is returned whether or
  // not it has rows, so callers test for rows themselves.
  for (const auto& [id, page] : index->indexControllersDict()) {
    if (auto typed = std::dynamic_pointer_cast<T>(page)) return typed;
  }
  return nullptr;
}

std::shared_ptr<platform::ui::ViewController> topScreen(const WalkContext& c) {
  return c.app && c.app->qvNavigationController() ? c.app->qvNavigationController()->topViewController() : nullptr;
}

// True when nothing is pushed over the drawer controller and the hot page has at least one
// section. Unlike the helpers above it needs c.app to be set.
bool homeShows(const WalkContext& c) {
  const auto hot = homePage<IndexHotViewController>(c);
  return topScreen(c) == c.app->drawerController() && hot && !hot->sections().empty();
}

}  // namespace

// The order is part of the behaviour: many stops act on the screen the one before them left, and
// the snapshot numbers come from the position in this list, so a stop put in the middle renumbers
// those after it. The --help option also calls this just for the count, before there is an
// application, so building the list must not touch the app; only the stops' own functions may.
std::vector<WalkStop> walkStops() {
  std::vector<WalkStop> stops;
  // It has no action and settles for 0 s, so the snapshot is due as soon as a poll sees the
  // splash.
  stops.push_back({"splash", "the splash while the init request is out", nullptr,
                   [](WalkContext& c) { return c.app->showsSplash(); }, std::chrono::seconds(15), 0});
  stops.push_back(termsStop());
  stops.push_back({"login-reminder", "the login reminder a guest meets first", agreeToTerms, [](WalkContext& c) {
                     return !c.app->showsSplash() && c.app->mainViewController()->isLoadRemindLoginPage();
                   }});
  // The reminder's skip brings the home, and over it the day's activity popup: looked at once
  // here, closed from the next stop on whenever it comes.
  stops.push_back(homeWithDailyActivityStop(homeShows));
  stops.push_back(
      {"drawer", "the category drawer",
       [](WalkContext& c) { c.app->drawerController()->openDrawerSide(platform::ui::DrawerSide::Left, true); },
       [](WalkContext& c) {
         // An open drawer is not enough: the list must have arrived too, because the next stop
         // selects from it.
         const auto& drawer = c.app->categoryViewController();
         return c.app->drawerController()->openSide() == platform::ui::DrawerSide::Left &&
                !drawer->categoryListArray().empty();
       }});
  stops.push_back({"category", "a category's room list",
                   [](WalkContext& c) {
                     // The second category: the first room-list category of the loopback world.
                     const auto& drawer = c.app->categoryViewController();
                     // Row 1 exists only with two or more categories. With fewer nothing is
                     // selected, and the check below decides whether the stop times out.
                     if (drawer->categoryTableView() && drawer->categoryListArray().size() > 1) {
                       drawer->didSelectRowAtIndexPath(*drawer->categoryTableView(), platform::ui::IndexPath{0, 1});
                     }
                   },
                   [](WalkContext& c) {
                     // Looked up afresh at each poll, as the page may appear only after the
                     // selection. The drawer must be closed so that it does not cover the
                     // snapshot, and the list needs a room for the next stop to enter.
                     const auto list = homePage<IndexHotDetailListViewController>(c);
                     return c.app->drawerController()->openSide() == platform::ui::DrawerSide::None && list &&
                            !list->rooms().empty();
                   }});
  // Gets 25 s instead of the default 15, since the wait covers both entering the room and the
  // start of its video.
  stops.push_back({"room", "the room entered from the list, playing",
                   [](WalkContext& c) {
                     const auto list = homePage<IndexHotDetailListViewController>(c);
                     if (!list || list->rooms().empty()) return;
                     const auto room = list->rooms().front();
                     // Replaces whatever room id the context held. The walk passes the same
                     // context to each stop, so later ones see the room that was really entered.
                     c.roomId = room.index_roomId;
                     list->didTapIndexIconWithItem(room, 1, 0);
                   },
                   [](WalkContext& c) {
                     const auto room = std::dynamic_pointer_cast<QVLiveRoomViewController>(topScreen(c));
                     // A playing state alone does not pass: the room must be the top screen and
                     // roomVideoShows must agree.
                     return room && QVLiveManager::manager()->currentViewIsPlaying() && roomVideoShows(*room);
                   },
                   std::chrono::seconds(25)});
  stops.push_back({"room-controls", "the room's controls over the video: its name, the way back and out",
                   [](WalkContext& c) {
                     // A tap on the video shows them; they hide again after 5 s.
                     const auto room = std::dynamic_pointer_cast<QVLiveRoomViewController>(topScreen(c));
                     // Called only while the panel is hidden, so controls that are already up are
                     // left alone.
                     if (room && !room->isShowingOnMicUserInfoPannel())
                       room->animationForControlViewWithSwitchNeeded(true);
                   },
                   [](WalkContext& c) {
                     // With a poll every 0.1 s and 0.5 s of settling, the snapshot can come about
                     // 0.6 s after the controls show, well before they hide again.
                     const auto room = std::dynamic_pointer_cast<QVLiveRoomViewController>(topScreen(c));
                     return room && room->isShowingOnMicUserInfoPannel();
                   }});
  stops.push_back({"room-chat", "the room's chat boards with the room's lines, gifts and flowers", nullptr,
                   [](WalkContext& c) {
                     const auto room = std::dynamic_pointer_cast<QVLiveRoomViewController>(topScreen(c));
                     const auto board =
                         room ? std::dynamic_pointer_cast<LiveChatWebBoard>(room->publicChatWebViewController())
                              : nullptr;
                     // The loopback room talks every 0.4 s: a board's worth of lines.
                     constexpr size_t kLinesShown = 10;
                     // Ten lines at one every 0.4 s take about 4 s, which leaves ample room within
                     // the 20 s time-out.
                     return board && board->linesWritten() >= kLinesShown;
                   },
                   std::chrono::seconds(20)});
  // These two groups go in here because the room is still open; the back-home stop further down
  // leaves it.
  for (auto& stop : chatInputWalkStops()) stops.push_back(std::move(stop));
  for (auto& stop : roomInfoWalkStops()) stops.push_back(std::move(stop));
  // The stop only waits, up to 40 s, for a gift to come by itself. Settling is 0 because the
  // picture is moving: the usual half second could let the animation run past the moment the check
  // caught.
  stops.push_back({"gift-gif", "a super gift's GIF playing over the room", nullptr, roomShowsGifMidFlight,
                   std::chrono::seconds(40), 0});
  stops.push_back({"gift-puzzle", "a puzzle of stars and gifts drawn over the video", nullptr, roomShowsPuzzleMidFlight,
                   std::chrono::seconds(40), 0});
  stops.push_back({"back-home", "home again after leaving the room",
                   [](WalkContext& c) {
                     // When the top screen is not a room nothing is pressed, and the stop passes
                     // if the home is already showing.
                     if (auto room = std::dynamic_pointer_cast<QVLiveRoomViewController>(topScreen(c))) {
                       room->onClickedShutdownButton();
                     }
                   },
                   [](WalkContext& c) { return topScreen(c) == c.app->drawerController(); }});
  // The groups run in the order of these calls, the first of them from the home that the back-home
  // stop reached.
  addShellPageStops(stops);
  addAccountStops(stops);
  addActivityStops(stops);
  addBannerStops(stops);
  addPaymentStops(stops);
  addCardAndProfileStops(stops);
  addLotteryStops(stops);
  addGiftPanelStops(stops);
  addPersonalMenuStops(stops);
  addVersionInfoStops(stops);
  addStoreRoadStop(stops);
  addPersonalCentreStops(stops);
  addChooserAccountLoginStops(stops);
#ifndef NDEBUG
  // Debug builds: the developer page over the home, showing the masked login values.
  stops.push_back({"diagnostics", "the developer page (debug builds)",
                   [](WalkContext& c) {
                     const auto home = topScreen(c);
                     if (!home) return;
                     auto page = std::make_shared<ShakeViewController>();
                     // The page is added as a child and not pushed, so the top screen stays the
                     // same and the check below can find the page among its children.
                     home->addChildViewController(page);
                     page->view()->setFrame(home->view()->bounds());
                     home->view()->addSubview(page->view());
                     // The method takes the button that was pressed; no one presses one here, so a
                     // button made on the spot is passed.
                     const auto pressed = platform::ui::Button::withType(platform::ui::ButtonType::Custom);
                     page->showTokenMeaasge(*pressed);
                   },
                   [](WalkContext& c) {
                     const auto home = topScreen(c);
                     if (!home) return false;
                     for (const auto& child : home->childViewControllers()) {
                       // Matched by type, because the action keeps no pointer to its page that
                       // this check could compare with.
                       if (std::dynamic_pointer_cast<ShakeViewController>(child)) return true;
                     }
                     return false;
                   }});
#endif
  // Called once the list is complete, since it can reach only the stops already in it.
  closeDailyActivityAfter(stops, "home");
  return stops;
}
