/*
 * Holds the state shared by the whole application and passes URLs and notifications on to a
 * delegate. Windows and delegate are held weakly, so each use locks them first and copes with
 * their absence. Registration results are stored at once, but the delegate hears of them through
 * the main loop, tagged with a generation number that reset advances.
 */
#include "platform/ui/Application.h"

#include <algorithm>

#include "platform/RunLoop.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace platform::ui {

Application& Application::shared() {
  static Application app;
  return app;
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
  std::vector<std::shared_ptr<Window>> out;
  for (const auto& w : windows_) {
    if (auto win = w.lock()) out.push_back(std::move(win));
  }
  // Stable, so windows of one level keep their registration order: A, B, C at levels 0, 1, 0 come
  // out as A, C, B.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  return out;
}

void Application::registerWindow(const std::shared_ptr<Window>& window) {
  // Forget windows that are gone, then add this one unless it is known.
  std::erase_if(windows_, [](const std::weak_ptr<Window>& w) { return w.expired(); });
  for (const auto& w : windows_) {
    // A known window keeps its place; registering it again does not bring it forward within its
    // level.
    if (w.lock() == window) return;
  }
  windows_.push_back(window);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

bool Application::canOpenURL(const std::string& url) const {
  return opener_.canOpenURL ? opener_.canOpenURL(url) : false;
}

bool Application::openURL(const std::string& url) {
  // Recorded before the opener is asked, so a refused URL is listed too.
  opened_.push_back(url);
  return opener_.openURL ? opener_.openURL(url) : false;
}

bool Application::handleIncomingURL(const std::string& url, const std::string& sourceApplication) {
  auto d = delegate();
  return d ? d->openURL(url, sourceApplication) : false;
}

void Application::deliverRemoteNotification(const std::string& payloadJson, bool openedByUser) {
  auto d = delegate();
  if (!d) return;
  // Without `openedByUser` the delegate sees the current state unchanged, be it Active or
  // Background.
  const ApplicationState before = state_;
  if (openedByUser) state_ = ApplicationState::Inactive;
  d->didReceiveRemoteNotification(payloadJson);
  state_ = before;
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation animation) {
  statusBarHidden_ = hidden;
  statusBarAnimation_ = animation;
}

void Application::setStatusBarStyle(StatusBarStyle style, bool /*animated*/) { statusBarStyle_ = style; }

Rect Application::statusBarFrame() const {
  if (statusBarHidden_) return {};
  return {0, 0, Screen::main().bounds().width(), kStatusBarHeight};
}

void Application::tellDelegateLater(std::function<void(ApplicationDelegate&)> tell) {
  // The system answers registrations asynchronously; so does the stand-in.
  RunLoop::main().postAsync([generation = generation_, tell = std::move(tell)] {
    auto& app = Application::shared();
    if (app.generation_ != generation) return;
    if (auto d = app.delegate()) tell(*d);
  });
}

void Application::registerUserNotificationSettings(UserNotificationSettings settings) {
  userNotificationSettings_ = settings;
  tellDelegateLater([settings](ApplicationDelegate& d) { d.didRegisterUserNotificationSettings(settings); });
}

void Application::registerForRemoteNotifications() {
  RemoteNotificationRegistration answer;
  if (registrar_) {
    // The registrar runs within this call; only the news to the delegate is deferred.
    answer = registrar_();
  } else {
    answer.error = kNoPushServiceError;
  }
  // An empty token means failure whatever else the answer holds, and an empty error text is
  // replaced by the default one.
  if (answer.deviceToken.empty()) {
    if (answer.error.empty()) answer.error = kNoPushServiceError;
    tellDelegateLater(
        [error = answer.error](ApplicationDelegate& d) { d.didFailToRegisterForRemoteNotificationsWithError(error); });
    return;
  }
  registeredForRemote_ = true;
  tellDelegateLater([token = std::move(answer.deviceToken)](ApplicationDelegate& d) {
    d.didRegisterForRemoteNotificationsWithDeviceToken(token);
  });
}

void Application::unregisterForRemoteNotifications() { registeredForRemote_ = false; }

void Application::reset() {
  // Read before the assignment, which puts the counter back to 0. Without carrying it over, an
  // answer posted at generation 0 would still match after a reset and reach the new delegate.
  const uint64_t generation = generation_ + 1;
  *this = Application();
  generation_ = generation;
}

}  // namespace platform::ui
