#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {

class Window;

// What the application tells its delegate (the app shell implements it).
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  // A URL that another application opened this one with; answers whether it was handled.
  virtual bool openURL(const std::string& /*url*/, const std::string& /*sourceApplication*/) { return false; }
};

enum class ApplicationState { Active, Inactive, Background };

// The application object: its windows, the key window, the values it records for the system
// (icon badge, status bar, idle timer), and URLs going out and coming in. Main thread only.
//
// Opening URLs goes through a recorder: by default it remembers every URL and opens nothing;
// tests (and the desktop shell) set their own.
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
  void setStatusBarHidden(bool hidden) { statusBarHidden_ = hidden; }
  bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
  void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }

  // The system version the screens branch on: one fixed value.
  static std::string systemVersion() { return "8.0"; }
  static double systemVersionNumber() { return 8.0; }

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

  // Forgets windows, recorded values, URLs, opener and delegate (test set-up).
  void reset();

 private:
  friend class Window;
  Application() = default;
  void registerWindow(const std::shared_ptr<Window>& window);
  void setKeyWindow(const std::shared_ptr<Window>& window);

  std::vector<std::weak_ptr<Window>> windows_;
  std::weak_ptr<Window> keyWindow_;
  long badge_ = 0;
  ApplicationState state_ = ApplicationState::Active;
  bool statusBarHidden_ = false;
  bool idleTimerDisabled_ = false;
  UrlOpener opener_;
  std::vector<std::string> opened_;
  std::weak_ptr<ApplicationDelegate> delegate_;
};

}  // namespace platform::ui
