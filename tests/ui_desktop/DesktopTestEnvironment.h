#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/TestMainLoop.h"
#include "platform/ui/desktop/Desktop.h"
#include "platform/ui/desktop/GlibLoop.h"

// The real clock and GTK on the test's display (the suite runs under xvfb-run), GLib sharing
// the main thread with the run loop.
struct DesktopTestEnvironment {
  platform::TestMainLoop loop{platform::ClockMode::Real};
  // GTK reads core X events too, so the events tests synthesize (gdk_test_simulate_*, sent
  // through the X server) reach the window like a user's.
  bool coreEvents = ::setenv("GDK_CORE_DEVICE_EVENTS", "1", 0) == 0;
  bool hasDisplay = platform::ui::desktop::startDesktop();
  platform::ui::desktop::GlibLoop glib;
};

// Generous upper bounds for a loaded machine; never the thing a test asserts.
inline constexpr auto kPageWait = std::chrono::seconds(60);
