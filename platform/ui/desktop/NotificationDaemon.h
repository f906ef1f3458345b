#pragma once

namespace platform::ui::desktop {

// Whether the desktop session can show notifications: a notification daemon
// ("org.freedesktop.Notifications") owns its name on the session bus, or the bus can start
// one. Without a session bus the answer is no; the bus is never started for the question
// (no autolaunch). Blocks for one or two round trips on the bus; main thread.
bool notificationDaemonAvailable();

}  // namespace platform::ui::desktop
