#pragma once

namespace platform {

// On the desktop the application is "in the background" while its window is minimised: the user
// can see none of it, as a phone app in the background shows nothing. This turns the window's
// shown/hidden changes into the lifecycle pairs (WillResignActive + DidEnterBackground on hiding,
// WillEnterForeground + DidBecomeActive on showing again). Repeated reports of the same state
// post nothing, so a window manager that says "minimised" twice does not send the app to the
// background twice.
class WindowVisibility {
 public:
  // The window starts shown (the application starts in the foreground).
  void windowShown(bool shown);
  bool inBackground() const { return inBackground_; }

 private:
  bool inBackground_ = false;
};

}  // namespace platform
