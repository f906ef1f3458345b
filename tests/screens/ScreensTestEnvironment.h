#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Analytics.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/CleansOnBack.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"

// A fresh kit on the virtual clock (default screen, no windows, no touches, no hooks, an empty
// analytics record) and one shown key window.
struct ScreensTestEnvironment {
  platform::TestMainLoop loop;
  std::shared_ptr<platform::ui::Window> window;

  ScreensTestEnvironment() {
    platform::ui::Application::shared().reset();
    platform::ui::Screen::main().reset();
    platform::ui::TouchInput::shared().reset();
    platform::ui::AnimationLog::shared().clear();
    platform::Analytics::shared().clear();
    ScreenHooks::reset();
    window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
  }
  ~ScreensTestEnvironment() {
    ScreenHooks::reset();
    platform::ui::TouchInput::shared().reset();
    platform::ui::Application::shared().reset();
    platform::ui::Screen::main().reset();
  }

  // The root stack over `root`, shown in the window and installed as the app shell would.
  std::shared_ptr<QVNavigationController> showRootStack(const std::shared_ptr<platform::ui::ViewController>& root) {
    auto navigation = QVNavigationController::withRootViewController(root);
    window->setRootViewController(navigation);
    ScreenHooks::setRootNavigationController(navigation);
    loop.runUntilIdle();
    return navigation;
  }
};

// A screen filled with one colour that counts its cleanOnBack calls.
class ColouredScreen : public platform::ui::ViewController, public CleansOnBack {
 public:
  explicit ColouredScreen(platform::ui::Color colour) : colour_(colour) {}
  void viewDidLoad() override { view()->setBackgroundColor(colour_); }
  void cleanOnBack() override { ++cleanOnBackCount; }
  int cleanOnBackCount = 0;

 private:
  platform::ui::Color colour_;
};
