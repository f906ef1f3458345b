/*
 * Turns an application lifecycle event into its notification name and posts that on the default
 * centre. The name function is the one place where the two are paired, so a new event needs a case
 * there.
 */
#include "platform/ApplicationNotifications.h"

#include "platform/NotificationCenter.h"

namespace platform {

const char* applicationNotificationName(ApplicationEvent event) {
  switch (event) {
    case ApplicationEvent::WillResignActive:
      return UIApplicationWillResignActiveNotification;
    case ApplicationEvent::DidBecomeActive:
      return UIApplicationDidBecomeActiveNotification;
    case ApplicationEvent::DidEnterBackground:
      return UIApplicationDidEnterBackgroundNotification;
    case ApplicationEvent::WillEnterForeground:
      return UIApplicationWillEnterForegroundNotification;
    case ApplicationEvent::WillTerminate:
      return UIApplicationWillTerminateNotification;
  }
  // Reached just for a value outside the enumerators; without a default label, compilers can warn
  // about a missing case.
  return "";
}

void postApplicationEvent(ApplicationEvent event) {
  NotificationCenter::defaultCenter().post(applicationNotificationName(event));
}

}  // namespace platform
