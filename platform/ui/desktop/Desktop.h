#pragma once

namespace platform::ui::desktop {

// Opens GTK on the display named by DISPLAY or WAYLAND_DISPLAY, once; false (and nothing of GTK
// started) when neither is set or the display cannot be opened. Main thread.
bool startDesktop();

// Makes every web view created from now on a WebKitGTK one (WebEngine.h's factory). Call after
// startDesktop() answered true.
void installWebKitEngine();

}  // namespace platform::ui::desktop
