#pragma once

#include <memory>

#include "platform/TestMainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/Window.h"

// A fresh kit on the virtual clock: default screen, no windows, no touches; one shown key
// window of the screen's size.
struct UiTestEnvironment {
  platform::TestMainLoop loop;
  std::shared_ptr<platform::ui::Window> window;

  UiTestEnvironment() {
    platform::ui::Application::shared().reset();
    platform::ui::Screen::main().reset();
    platform::ui::TouchInput::shared().reset();
    platform::ui::Keyboard::shared().reset();
    platform::ui::EditMenu::shared().reset();
    window = std::make_shared<platform::ui::Window>();
    window->makeKeyAndVisible();
  }
  ~UiTestEnvironment() {
    platform::ui::TouchInput::shared().reset();
    platform::ui::Keyboard::shared().reset();
    platform::ui::EditMenu::shared().reset();
    platform::ui::Application::shared().reset();
  }
};
