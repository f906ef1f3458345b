#pragma once

namespace platform {

// The application lifecycle notifications, posted with no sender and no user info.
inline constexpr char UIApplicationWillResignActiveNotification[] = "UIApplicationWillResignActiveNotification";
inline constexpr char UIApplicationDidBecomeActiveNotification[] = "UIApplicationDidBecomeActiveNotification";
inline constexpr char UIApplicationDidEnterBackgroundNotification[] = "UIApplicationDidEnterBackgroundNotification";
inline constexpr char UIApplicationWillEnterForegroundNotification[] = "UIApplicationWillEnterForegroundNotification";
// The last word before the process ends: posted once, after the main loop has stopped, so what
// its observers post to the loop never runs. Observers finish their work inside the handler.
inline constexpr char UIApplicationWillTerminateNotification[] = "UIApplicationWillTerminateNotification";

enum class ApplicationEvent {
  WillResignActive,
  DidBecomeActive,
  DidEnterBackground,
  WillEnterForeground,
  WillTerminate
};

const char* applicationNotificationName(ApplicationEvent event);

// Raises one lifecycle notification on the default centre, synchronously on the calling thread
// (the main thread, as the system would). Tests and the app's own lifecycle both go through it.
// Going to the background is WillResignActive then DidEnterBackground; coming back is
// WillEnterForeground then DidBecomeActive.
void postApplicationEvent(ApplicationEvent event);

}  // namespace platform
