#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform::ui {
class ViewController;
}
class QVRoomItem;

// What pushes and incoming URLs reach outside the app shell, installed by app/: the open room
// screen (which a room push switches in place) and the wallet's return. Without a hook the
// push or URL does what it can without it. Main thread only.
struct ShellAppHooks {
  // Whether a screen on the root stack is the room screen.
  std::function<bool(const platform::ui::ViewController&)> isRoomScreen;
  // Switches the open room screen to another room.
  std::function<void(platform::ui::ViewController&, const std::shared_ptr<QVRoomItem>&)> switchRoom;
  // Hands the wallet's return address to the wallet kit; answers whether it was the return.
  std::function<bool(const std::string& url)> walletReturn;

  static ShellAppHooks& shared();
};
