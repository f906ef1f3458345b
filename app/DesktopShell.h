#pragma once

#include <memory>
#include <optional>

#include "platform/ui/Graphics.h"

// The client on a real screen (`--window`): GTK and WebKit started on the display, GLib sharing
// the main thread with the run loop, web views made with WebKitGTK, and the desktop window showing
// the key window (the app's root window, made here while the app has no screen of its own to
// show). Without a display nothing of GTK starts and the client stays headless. Main thread.
class DesktopShell {
 public:
  // Null (after saying so) when there is no display to open. Without a scale, the largest
  // (fractional when need be) at which the whole window fits the screen's usable area. The
  // window is titled with the app's name and has its icon.
  static std::unique_ptr<DesktopShell> start(std::optional<double> scale);
  struct Parts;
  explicit DesktopShell(std::unique_ptr<Parts> parts);
  ~DesktopShell();
  // The window as the display shows it now (web pages included); null while it is not mapped.
  [[nodiscard]] platform::ui::ImageRef screenshot() const;
  // Raises the window (another start of the client on the same sandbox asked for it).
  void present();

 private:
  std::unique_ptr<Parts> parts_;
};
