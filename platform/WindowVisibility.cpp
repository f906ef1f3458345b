/*
 * Tracks whether the window is hidden and posts two application events at each change of that
 * state.
 */
#include "platform/WindowVisibility.h"

#include "platform/ApplicationNotifications.h"

namespace platform {

void WindowVisibility::windowShown(bool shown) {
  if (shown != inBackground_) return;
  // Set before the events are posted, so inBackground() already gives the new state by then.
  inBackground_ = !shown;
  if (inBackground_) {
    postApplicationEvent(ApplicationEvent::WillResignActive);
    postApplicationEvent(ApplicationEvent::DidEnterBackground);
  } else {
    postApplicationEvent(ApplicationEvent::WillEnterForeground);
    postApplicationEvent(ApplicationEvent::DidBecomeActive);
  }
}

}  // namespace platform
