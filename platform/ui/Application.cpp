#include "platform/ui/Application.h"

#include <algorithm>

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
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  return out;
}

void Application::registerWindow(const std::shared_ptr<Window>& window) {
  // Forget windows that are gone, then add this one unless it is known.
  std::erase_if(windows_, [](const std::weak_ptr<Window>& w) { return w.expired(); });
  for (const auto& w : windows_) {
    if (w.lock() == window) return;
  }
  windows_.push_back(window);
}

void Application::setKeyWindow(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

bool Application::canOpenURL(const std::string& url) const {
  return opener_.canOpenURL ? opener_.canOpenURL(url) : false;
}

bool Application::openURL(const std::string& url) {
  opened_.push_back(url);
  return opener_.openURL ? opener_.openURL(url) : false;
}

bool Application::handleIncomingURL(const std::string& url, const std::string& sourceApplication) {
  auto d = delegate();
  return d ? d->openURL(url, sourceApplication) : false;
}

void Application::reset() { *this = Application(); }

}  // namespace platform::ui
