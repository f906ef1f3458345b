/*
 * Keeps overlay windows alive in a function-local list and moves key status between windows.
 * Opening records which window was key, then shows the new one; closing finds the entry by the
 * address of its content, hides the window and hands the key on. The list is the strong handle
 * this code keeps on a window between the two calls.
 */
#include "platform/ui/OverlayWindows.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace platform::ui {

namespace {

struct OpenWindow {
  std::shared_ptr<Window> window;
  std::shared_ptr<View> content;
  std::weak_ptr<Window> previousKey;
};

std::vector<OpenWindow>& openWindows() {
  static std::vector<OpenWindow> list;
  return list;
}

}  // namespace

std::shared_ptr<Window> OverlayWindows::open(const std::shared_ptr<View>& content, double level) {
  auto window = std::make_shared<Window>(Screen::main().bounds());
  window->setWindowLevel(level);
  content->setFrame(window->bounds());
  content->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  window->addSubview(content);
  // The key window is read before makeKeyAndVisible, or the new window would be recorded as its
  // own predecessor.
  openWindows().push_back({window, content, Application::shared().keyWindow()});
  window->makeKeyAndVisible();
  return window;
}

void OverlayWindows::close(const View& content) {
  auto& list = openWindows();
  const auto it =
      std::find_if(list.begin(), list.end(), [&](const OpenWindow& w) { return w.content.get() == &content; });
  if (it == list.end()) return;
  const OpenWindow closing = *it;  // keeps the window alive until the key has moved
  list.erase(it);
  const bool wasKey = closing.window->isKeyWindow();
  closing.window->setHidden(true);
  // Another window has taken the key since, so it keeps it.
  if (!wasKey) return;
  auto previous = closing.previousKey.lock();
  if (!previous || previous->isHidden()) {
    previous = nullptr;
    for (const auto& w : Application::shared().windows()) {  // back to front
      // No break: each visible window replaces the last, which leaves the front-most.
      if (w != closing.window && !w->isHidden()) previous = w;
    }
  }
  if (previous) previous->makeKeyWindow();
}

std::vector<std::shared_ptr<View>> OverlayWindows::contents() {
  std::vector<std::shared_ptr<View>> out;
  for (const auto& w : openWindows()) out.push_back(w.content);
  return out;
}

void OverlayWindows::reset() {
  auto dropped = std::move(openWindows());  // destroyed after the list is empty
  openWindows().clear();
}

}  // namespace platform::ui
