#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"

namespace platform::ui {

class Window;

// How notifications may reach the user (bit values of the phone's kit).
enum UserNotificationType : unsigned {
  UserNotificationTypeNone = 0,
  UserNotificationTypeBadge = 1u << 0,
  UserNotificationTypeSound = 1u << 1,
  UserNotificationTypeAlert = 1u << 2,
};

struct UserNotificationSettings {
  unsigned types = UserNotificationTypeNone;
  friend bool operator==(const UserNotificationSettings&, const UserNotificationSettings&) = default;
};

// What the push service answers a registration: the device token, or why there is none.
struct RemoteNotificationRegistration {
  std::vector<uint8_t> deviceToken;  // empty: refused
  std::string error;
};

// What the application tells its delegate (the app shell implements it).
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // A URL that another application opened this one with; answers whether it was handled.
  virtual bool openURL(const std::string& /*url*/, const std::string& /*sourceApplication*/) { return false; }
  // The answers to the registrations for notifications, each on a later turn of the main loop.
  virtual void didRegisterUserNotificationSettings(const UserNotificationSettings& /*settings*/) {}
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& /*deviceToken*/) {}
  virtual void didFailToRegisterForRemoteNotificationsWithError(const std::string& /*error*/) {}
  // A remote notification the push service delivered (its JSON text); applicationState() tells
  // whether it arrived while the user was using the application (Active) or was opened by the
  // user (Inactive).
  virtual void didReceiveRemoteNotification(const std::string& /*payloadJson*/) {}
};

enum class ApplicationState { Active, Inactive, Background };

// The status bar's text colour: dark (Default) or light (LightContent, over dark screens).
enum class StatusBarStyle { Default, LightContent };
// How the status bar shows or hides.
enum class StatusBarAnimation { None, Fade, Slide };

// The application object: its windows, the key window, the values it records for the system
// (icon badge, status bar, idle timer), URLs going out and coming in, and the registrations for
// notifications. Main thread only.
//
// Opening URLs goes through a recorder: by default it remembers every URL and opens nothing;
// tests (and the desktop shell) set their own.
//
// Remote notifications: this platform has no push service of its own, so a registration fails
// ("no push service") unless a registrar is installed (tests, a stand-in service). The user is
// never asked: the notification settings registered are the ones granted.
class Application {
 public:
  static Application& shared();

  // ---- Windows ----------------------------------------------------------------------------
  // Every live window that has been shown, ordered by level (back to front), windows of one
  // level in the order they were first shown. A fresh list: callers may walk it while windows
  // change.
  std::vector<std::shared_ptr<Window>> windows() const;
  std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }

  // ---- Recorded values --------------------------------------------------------------------
  long applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(long n) { badge_ = n; }
  ApplicationState applicationState() const { return state_; }
  void setApplicationState(ApplicationState s) { state_ = s; }
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool hidden) { setStatusBarHidden(hidden, StatusBarAnimation::None); }
  void setStatusBarHidden(bool hidden, StatusBarAnimation animation);
  // How the last show or hide was asked to animate.
  [[nodiscard]] StatusBarAnimation statusBarAnimation() const { return statusBarAnimation_; }
  [[nodiscard]] StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle style, bool animated = false);
  // The band the status bar covers: kStatusBarHeight across the top of the main screen, or an
  // empty rectangle while hidden.
  [[nodiscard]] Rect statusBarFrame() const;
  static constexpr double kStatusBarHeight = 20;
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

  // The system version the screens branch on: one fixed value.
  static std::string systemVersion() { return "8.0"; }
  static double systemVersionNumber() { return 8.0; }

  // ---- Notifications ----------------------------------------------------------------------
  // Grants `settings` and tells the delegate (didRegisterUserNotificationSettings) on a later
  // turn.
  void registerUserNotificationSettings(UserNotificationSettings settings);
  [[nodiscard]] UserNotificationSettings currentUserNotificationSettings() const { return userNotificationSettings_; }
  // Asks the push service for a device token; the delegate hears the token or the failure on a
  // later turn.
  void registerForRemoteNotifications();
  void unregisterForRemoteNotifications();
  // Whether a device token was handed out (and not unregistered since).
  [[nodiscard]] bool isRegisteredForRemoteNotifications() const { return registeredForRemote_; }
  // The push service's answer to a registration (none installed: the registration fails).
  using RemoteNotificationRegistrar = std::function<RemoteNotificationRegistration()>;
  void setRemoteNotificationRegistrar(RemoteNotificationRegistrar registrar) { registrar_ = std::move(registrar); }
  static constexpr char kNoPushServiceError[] = "no push service";
  // Whether notifications can reach the user now: asked of the installed answer each time (on
  // the desktop, whether a notification daemon is on the session bus); false without one.
  using NotificationPermission = std::function<bool()>;
  void setNotificationPermission(NotificationPermission answer) { notificationPermission_ = std::move(answer); }
  [[nodiscard]] bool canShowNotifications() const { return notificationPermission_ && notificationPermission_(); }

  // ---- URLs -------------------------------------------------------------------------------
  struct UrlOpener {
    std::function<bool(const std::string&)> canOpenURL;
    std::function<bool(const std::string&)> openURL;
  };
  // Replaces the opener; a missing function answers false.
  void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
  bool canOpenURL(const std::string& url) const;
  bool openURL(const std::string& url);
  // Every URL passed to openURL, oldest first.
  const std::vector<std::string>& openedURLs() const { return opened_; }

  void setDelegate(std::weak_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
  // An incoming URL, handed to the delegate; false without one.
  bool handleIncomingURL(const std::string& url, const std::string& sourceApplication = "");
  // A remote notification from the push service, handed to the delegate. One the user opened
  // (a tap on its banner) is delivered while the application is inactive, as on the phone; the
  // state is back to what it was afterwards.
  void deliverRemoteNotification(const std::string& payloadJson, bool openedByUser);

  // Forgets windows, recorded values, URLs, opener, registrar, notification permission and
  // delegate, and drops answers still on their way (test set-up).
  void reset();

 private:
  friend class Window;
  Application() = default;
  void registerWindow(const std::shared_ptr<Window>& window);
  void setKeyWindow(const std::shared_ptr<Window>& window);
  // Runs `tell` with the delegate on a later turn, unless the application was reset meanwhile.
  void tellDelegateLater(std::function<void(ApplicationDelegate&)> tell);

  std::vector<std::weak_ptr<Window>> windows_;
  std::weak_ptr<Window> keyWindow_;
  long badge_ = 0;
  ApplicationState state_ = ApplicationState::Active;
  bool statusBarHidden_ = false;
  StatusBarAnimation statusBarAnimation_ = StatusBarAnimation::None;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool idleTimerDisabled_ = false;
  UserNotificationSettings userNotificationSettings_;
  bool registeredForRemote_ = false;
  RemoteNotificationRegistrar registrar_;
  NotificationPermission notificationPermission_;
  // Counts resets, so that an answer posted before one is dropped.
  uint64_t generation_ = 0;
  UrlOpener opener_;
  std::vector<std::string> opened_;
  std::weak_ptr<ApplicationDelegate> delegate_;
};

}  // namespace platform::ui
