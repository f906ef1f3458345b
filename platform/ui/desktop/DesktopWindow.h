#pragma once

#include <memory>
#include <string>

#include "platform/ui/Graphics.h"

struct _GtkWidget;  // NOLINT(bugprone-reserved-identifier): GTK's own name

namespace platform::ui::desktop {

class GlibLoop;

// The kit on a real screen: a GTK3 window that shows the key window, at first of the main
// screen's size (points × scale pixels).
//
// - Drawing: before every idle wait of the run loop (GlibLoop::setBeforeWait) the window repaints
//   what changed in the key window's tree (ViewPainter) and asks GTK to redraw only that area;
//   GTK's draw handler copies finished pixels and never runs kit code. While something animates
//   it asks to be woken for the next frame (60 per second); otherwise an idle window sleeps.
// - Size: the window opens at the screen's size × scale and may be resized; the screen is then
//   drawn scaled to fit, keeping its aspect, centred with black bars on the sides left over.
// - Input: pointer presses, moves and releases (first button) become touches
//   (TouchInput, in points; Shift held marks the touch); a wheel turn scrolls the innermost
//   scroll view under the pointer that can move that way (ScrollView::scrollByWheel); typed
//   text and the editing keys reach the first responder when it takes keys (KeyInput): ←, →,
//   Home and End (with Shift: selecting), Backspace, Delete, Return, Ctrl+A, and Ctrl+C, Ctrl+X,
//   Ctrl+V through the display's clipboard. Escape and the mouse's back button go back
//   (BackCommand.h: the alert or sheet on top, else the top screen). All are posted to the run
//   loop, so they never run inside the client's own work (a synchronous script call, for
//   instance).
// - Closing the window and Ctrl+Q stop the run loop the same way.
// - Web views: every visible WebView with a WebKitGTK engine in the key window's tree gets its
//   real widget placed at its frame, clipped by the ancestors that clip to bounds, zoomed to the
//   scale so the page lays out in points; it goes when the view leaves the tree or is hidden.
//   The page's base colour is the view's background colour, or for a view that is not opaque
//   the colour behind it (its first ancestor with an opaque background): GTK3 cannot blend a
//   child window with the window under it.
//
// Main thread only; needs startDesktop() to have succeeded and `glib` to outlive the window.
class DesktopWindow {
 public:
  struct Options {
    double scale = 2;  // pixels per point (fractional scales fit a display: fittingScale)
    std::string title = "KuvKuv";
    // A picture file for the window's icon (none when empty or unreadable).
    std::string iconPath;
  };

  DesktopWindow(GlibLoop& glib, const Options& options);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  void show();
  // Raises the window and gives it the focus (another start of the client asked for it).
  void present();
  // Repaints what changed and places the web views now (each idle wait does the same).
  void update();

  // Pixels per point as drawn now: the scale asked for, times the fit into a resized window.
  [[nodiscard]] double scale() const;
  // How many times GTK drew the window (a test waits for the first frame, a benchmark counts).
  [[nodiscard]] int drawnFrames() const;
  // The window's pixels as the display shows them (web views included); null while unmapped.
  [[nodiscard]] ImageRef screenshot() const;
  // The area that shows the kit: tests send pointer events to it.
  [[nodiscard]] ::_GtkWidget* canvas() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  GlibLoop& glib_;
};

}  // namespace platform::ui::desktop
