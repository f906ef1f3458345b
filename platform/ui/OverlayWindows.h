#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Window.h"

namespace platform::ui {

// Alerts put themselves on the screen in a window of their own, above the application's
// windows. This holds those windows while they show (the application knows windows only
// weakly) and gives the key back when one closes. Main thread only.
class OverlayWindows {
 public:
  // Shows `content` filling a new window of the screen's size at `level` and makes that window
  // key; answers the window.
  static std::shared_ptr<Window> open(const std::shared_ptr<View>& content, double level);
  // Hides and releases the window that holds `content` (nothing when none does). When it was
  // key, the window that was key before it takes the key back if it still shows, else the
  // front-most window that shows.
  static void close(const View& content);
  // What the open windows show, oldest first.
  static std::vector<std::shared_ptr<View>> contents();
  // Drops every window without telling anyone (test set-up).
  static void reset();
};

}  // namespace platform::ui
