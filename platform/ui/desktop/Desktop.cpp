#include "platform/ui/desktop/Desktop.h"

#include <gtk/gtk.h>

#include <cstdlib>

#include "platform/ui/WebEngine.h"
#include "platform/ui/desktop/WebKitWebEngine.h"

namespace platform::ui::desktop {

bool startDesktop() {
  static const bool started = [] {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
    return gtk_init_check(nullptr, nullptr) == TRUE;
  }();
  return started;
}

void installWebKitEngine() {
  setWebEngineFactory([]() -> std::shared_ptr<WebEngine> { return WebKitWebEngine::make(); });
}

}  // namespace platform::ui::desktop
