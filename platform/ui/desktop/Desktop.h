#pragma once

#include <optional>

#include "platform/ui/Graphics.h"

namespace platform::ui::desktop {

// Opens GTK on the display named by DISPLAY or WAYLAND_DISPLAY, once; false (and nothing of GTK
// started) when neither is set or the display cannot be opened. Main thread.
bool startDesktop();

// Makes every web view created from now on a WebKitGTK one (WebEngine.h's factory). Call after
// startDesktop() answered true.
void installWebKitEngine();
// The usable area of the primary (else the first) monitor in pixels, panels left out; none
// before startDesktop() answered true or without a monitor.
std::optional<Size> monitorWorkArea();

// The largest scale (pixels per point, fractional when need be, cut to hundredths) at which a
// window showing `screen` (points) fits `workArea` (pixels) with `decoration` pixels of frame
// and title bar above it; never below half a pixel per point (the window's smallest size).
double fittingScale(Size screen, Size workArea, double decoration);

}  // namespace platform::ui::desktop
