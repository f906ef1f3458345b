/*
 * Keeps the application's window list and key window in step with a window being shown or made
 * key. A window starts hidden, and both paths register it through a shared_ptr.
 */
#include "platform/ui/Window.h"

#include "platform/MainThread.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

namespace platform::ui {

Window::Window() : Window(Screen::main().bounds()) {}

Window::Window(const Rect& frame) : View(frame) { setHidden(true); }

Window::~Window() = default;

void Window::makeKeyAndVisible() {
  KUV_ASSERT_MAIN_THREAD();
  setHidden(false);
  makeKeyWindow();
}

// Does not unhide the window; makeKeyAndVisible() does that first.
void Window::makeKeyWindow() {
  KUV_ASSERT_MAIN_THREAD();
  auto self = std::static_pointer_cast<Window>(weak_from_this().lock());
  if (!self) return;  // only windows held by a shared_ptr can be listed
  Application::shared().registerWindow(self);
  Application::shared().setKeyWindow(self);
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow().get() == this; }

// Hiding removes nothing from the list, so code walking it must check isHidden().
void Window::hiddenDidChange() {
  if (isHidden()) return;
  if (auto self = weak_from_this().lock()) Application::shared().registerWindow(std::static_pointer_cast<Window>(self));
}

}  // namespace platform::ui
