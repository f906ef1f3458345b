/*
 * Keeps the hooks in one process-wide record that the static setters fill and the getters read.
 * The two controllers are held weakly, so a getter returns null once the owner has let go, and
 * callers have to check. The room screen maker is held by value and stays until it is replaced or
 * reset.
 */
#include "screens/ScreenHooks.h"

#include "platform/ui/DrawerController.h"
#include "screens/QVNavigationController.h"

namespace {

struct Hooks {
  std::weak_ptr<QVNavigationController> root;
  ScreenHooks::LiveRoomScreenMaker liveRoomMaker;
  std::weak_ptr<platform::ui::DrawerController> sideDrawer;
};

// Built on first use, so a hook can be installed during static initialisation without depending on
// file order.
Hooks& hooks() {
  static Hooks instance;
  return instance;
}

}  // namespace

void ScreenHooks::setRootNavigationController(const std::weak_ptr<QVNavigationController>& navigation) {
  hooks().root = navigation;
}

std::shared_ptr<QVNavigationController> ScreenHooks::rootNavigationController() { return hooks().root.lock(); }

void ScreenHooks::setLiveRoomScreenMaker(LiveRoomScreenMaker maker) { hooks().liveRoomMaker = std::move(maker); }

std::shared_ptr<platform::ui::ViewController> ScreenHooks::makeLiveRoomScreen(
    const std::shared_ptr<QVRoomItem>& roomItem, const std::optional<std::string>& targetMicUserID) {
  // A copy: the maker may install another maker while it runs.
  const auto maker = hooks().liveRoomMaker;
  return maker ? maker(roomItem, targetMicUserID) : nullptr;
}

void ScreenHooks::setSideDrawerController(const std::weak_ptr<platform::ui::DrawerController>& drawer) {
  hooks().sideDrawer = drawer;
}

std::shared_ptr<platform::ui::DrawerController> ScreenHooks::sideDrawerController() {
  return hooks().sideDrawer.lock();
}

void ScreenHooks::reset() { hooks() = Hooks{}; }
