#include "DesktopShell.h"

#include <cstdio>

#include "platform/SKPaymentQueue.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/desktop/Desktop.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/desktop/GlibLoop.h"
#include "platform/ui/desktop/GtkPaymentConfirmer.h"
#include "platform/ui/sound/SdlSoundOutput.h"

namespace desktop = platform::ui::desktop;

struct DesktopShell::Parts {
  desktop::GlibLoop glib;
  std::shared_ptr<platform::ui::Window> rootWindow;
  std::unique_ptr<desktop::DesktopWindow> window;
  // A person at the window hears the kit's sounds; the previous output is back once it closes.
  std::unique_ptr<platform::ui::ScopedSoundOutput> sound;
};

std::unique_ptr<DesktopShell> DesktopShell::start(double scale) {
  if (!desktop::startDesktop()) {
    std::printf("kuvkuv: no display to open; running headless\n");
    return nullptr;
  }
  desktop::installWebKitEngine();
  platform::SKPaymentQueue::defaultQueue().setConfirmer(std::make_shared<desktop::GtkPaymentConfirmer>());
  platform::ui::Screen::main().setScale(scale);
  auto parts = std::make_unique<Parts>();
  if (!platform::ui::Application::shared().keyWindow()) {
    parts->rootWindow = std::make_shared<platform::ui::Window>();
    parts->rootWindow->setBackgroundColor(platform::ui::Color::white());
    parts->rootWindow->makeKeyAndVisible();
  }
  parts->window =
      std::make_unique<desktop::DesktopWindow>(parts->glib, desktop::DesktopWindow::Options{scale, "kuvkuv"});
  parts->window->show();
  if (auto output = platform::ui::SdlSoundOutput::open()) {
    parts->sound = std::make_unique<platform::ui::ScopedSoundOutput>(std::move(output));
  }
  std::printf("kuvkuv: showing the window at scale %g\n", scale);
  return std::make_unique<DesktopShell>(std::move(parts));
}

DesktopShell::DesktopShell(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

DesktopShell::~DesktopShell() = default;
