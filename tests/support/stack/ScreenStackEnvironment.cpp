/*
 * Sets up and drives a navigation stack for screen tests. The constructor points the app folders
 * at the test's own directory and resets process-wide UI state; showStack then creates the window
 * and the navigation controller. push, top and depth dereference that controller, so showStack
 * must come first.
 */
#include "support/stack/ScreenStackEnvironment.h"

#include <chrono>

#include "platform/AppFolders.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "screens/ScreenHooks.h"

namespace testsupport {

ScreenStackEnvironment::ScreenStackEnvironment() {
  platform::AppFolders::setSandboxRoot(dir.path());
  platform::ui::Application::shared().reset();
  platform::ui::Screen::main().reset();
  platform::ui::TouchInput::shared().reset();
  platform::ui::AnimationLog::shared().clear();
  ScreenHooks::reset();
}

ScreenStackEnvironment::~ScreenStackEnvironment() {
  // This body runs before the members are destroyed, so the shared objects are reset while the
  // window, the stack and the loop still exist.
  ScreenHooks::reset();
  platform::ui::TouchInput::shared().reset();
  platform::ui::Application::shared().reset();
  platform::ui::Screen::main().reset();
}

void ScreenStackEnvironment::showStack(const std::shared_ptr<platform::ui::ViewController>& root) {
  window = std::make_shared<platform::ui::Window>();
  window->makeKeyAndVisible();
  navigation = QVNavigationController::withRootViewController(root);
  window->setRootViewController(navigation);
  ScreenHooks::setRootNavigationController(navigation);
  // Runs what showing the stack has queued, without moving the clock on by a set amount as settle
  // does.
  loop.runUntilIdle();
}

void ScreenStackEnvironment::push(const std::shared_ptr<platform::ui::ViewController>& screen) {
  navigation->customPushViewController(screen, false);
  settle();
}

void ScreenStackEnvironment::settle() {
  // Queued work goes first, so that animations it starts fall within the second that follows.
  loop.runUntilIdle();
  loop.advance(platform::seconds(1));
}

std::shared_ptr<platform::ui::ViewController> ScreenStackEnvironment::top() const {
  return navigation->topViewController();
}

size_t ScreenStackEnvironment::depth() const { return navigation->viewControllers().size(); }

bool ScreenStackEnvironment::waitFor(const std::function<bool()>& pred) {
  return loop.runUntil(pred, std::chrono::seconds(60));
}

std::vector<peers::HttpServicePeer::Seen> ScreenStackEnvironment::seen(const std::string& path) const {
  std::vector<peers::HttpServicePeer::Seen> out;
  for (const auto& r : service.requests()) {
    // The path must match exactly; matches keep the order in which the service lists them.
    if (r.path == path) out.push_back(r);
  }
  return out;
}

}  // namespace testsupport
