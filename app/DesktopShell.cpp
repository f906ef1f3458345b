#include "DesktopShell.h"

#include <chrono>
#include <cstdio>

#include "platform/Bundle.h"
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
  std::unique_ptr<desktop::DesktopWindow> window;
  // A person at the window hears the kit's sounds; the previous output is back once it closes.
  std::unique_ptr<platform::ui::ScopedSoundOutput> sound;
};

std::unique_ptr<DesktopShell> DesktopShell::start(std::optional<double> requestedScale) {
  if (!desktop::startDesktop()) {
    std::printf("kuvkuv: no display to open; running headless\n");
    return nullptr;
  }
  desktop::installWebKitEngine();
  platform::SKPaymentQueue::defaultQueue().setConfirmer(std::make_shared<desktop::GtkPaymentConfirmer>());
  double scale = requestedScale.value_or(2);
  if (!requestedScale) {
    // The window's frame and title bar take some of the usable height.
    constexpr double kWindowDecoration = 60;
    if (const auto area = desktop::monitorWorkArea()) {
      scale = desktop::fittingScale(platform::ui::Screen::main().bounds().size, *area, kWindowDecoration);
    }
  }
  platform::ui::Screen::main().setScale(scale);
  auto parts = std::make_unique<Parts>();
  const auto& bundle = platform::Bundle::mainBundle();
  desktop::DesktopWindow::Options options;
  options.scale = scale;
  options.title = bundle.infoValue("CFBundleDisplayName");
  if (options.title.empty()) options.title = "KuvKuv";
  if (const auto icon = bundle.pathForResource("AppIcon", "png")) options.iconPath = icon->string();
  parts->window = std::make_unique<desktop::DesktopWindow>(parts->glib, options);
  parts->window->show();
  if (auto output = platform::ui::SdlSoundOutput::open()) {
    parts->sound = std::make_unique<platform::ui::ScopedSoundOutput>(std::move(output));
  }
  std::printf("kuvkuv: showing the window at scale %g\n", scale);
  return std::make_unique<DesktopShell>(std::move(parts));
}

DesktopShell::DesktopShell(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

DesktopShell::~DesktopShell() = default;

platform::ui::ImageRef DesktopShell::screenshot() const {
  parts_->window->update();  // what changed is painted and the web views placed first
  // The first snapshot (the splash) can come before GTK has put a frame on the display: until
  // then the window's pixels are black. Wait for that first frame, a little while at most.
  constexpr auto kFirstFrameWait = std::chrono::seconds(2);
  if (parts_->window->drawnFrames() == 0) {
    desktop::pumpGlibUntil([this] { return parts_->window->drawnFrames() > 0; },
                           std::chrono::steady_clock::now() + kFirstFrameWait);
  }
  return parts_->window->screenshot();
}

void DesktopShell::present() { parts_->window->present(); }
