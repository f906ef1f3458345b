#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

class QVNavigationController;
class QVRoomItem;

namespace platform::ui {
class DrawerController;
}

// What the base screens reach above their own library: the one root navigation stack (made by
// the app shell at start-up, the application delegate's `qvNavigationController`) and the room
// screen (made by the live room). Those libraries install the hooks; base screens only call
// them, so the base screens depend on nothing above them.
//
// Main thread only.
class ScreenHooks {
 public:
  // Makes the room screen for a room and the performer to show first (nothing: the first
  // microphone), with its layout "QVLiveRoomViewController".
  using LiveRoomScreenMaker = std::function<std::shared_ptr<platform::ui::ViewController>(
      const std::shared_ptr<QVRoomItem>& roomItem, const std::optional<std::string>& targetMicUserID)>;

  // The root stack is held weakly: the window that shows it owns it.
  static void setRootNavigationController(const std::weak_ptr<QVNavigationController>& navigation);
  // Null until the app shell installed a stack that still lives.
  static std::shared_ptr<QVNavigationController> rootNavigationController();

  // An empty maker removes the hook.
  static void setLiveRoomScreenMaker(LiveRoomScreenMaker maker);
  // The room screen, or null while no maker is installed.
  static std::shared_ptr<platform::ui::ViewController> makeLiveRoomScreen(
      const std::shared_ptr<QVRoomItem>& roomItem, const std::optional<std::string>& targetMicUserID);

  // The application's side drawer (installed by the app shell, held weakly): paged views keep
  // their page still while its left drawer shows.
  static void setSideDrawerController(const std::weak_ptr<platform::ui::DrawerController>& drawer);
  static std::shared_ptr<platform::ui::DrawerController> sideDrawerController();

  // Forgets every hook (test set-up).
  static void reset();
};
