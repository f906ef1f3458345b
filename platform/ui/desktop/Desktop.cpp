#include "platform/ui/desktop/Desktop.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "platform/ui/WebEngine.h"
#include "platform/ui/desktop/WebKitWebEngine.h"

namespace platform::ui::desktop {

bool startDesktop() {
  static const bool started = [] {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
    const bool ok = gtk_init_check(nullptr, nullptr) == TRUE;
    // GTK took the whole locale from the environment; numbers stay in the C locale, so a
    // printf or strtod nobody converted still writes and reads a "." (texts, sorting and
    // messages keep the user's locale).
    std::setlocale(LC_NUMERIC, "C");
    return ok;
  }();
  return started;
}

void installWebKitEngine() {
  setWebEngineFactory([]() -> std::shared_ptr<WebEngine> { return WebKitWebEngine::make(); });
}

double fittingScale(Size screen, Size workArea, double decoration) {
  constexpr double kSmallest = 0.5;
  if (screen.width <= 0 || screen.height <= 0) return kSmallest;
  const double fit = std::min(workArea.width / screen.width, (workArea.height - decoration) / screen.height);
  return std::max(kSmallest, std::floor(fit * 100) / 100);
}

std::optional<Size> monitorWorkArea() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  const int factor = gdk_monitor_get_scale_factor(monitor);
  return Size{double(area.width * factor), double(area.height * factor)};
}

}  // namespace platform::ui::desktop
