/*
 * Keeps a touch's current and previous points in window coordinates and converts them to a view's
 * coordinates only when asked.
 */
#include "platform/ui/Touch.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

Touch::Touch(const std::shared_ptr<Window>& window, const std::shared_ptr<View>& view, Point locationInWindow,
             TimePoint timestamp)
    : window_(window), view_(view), location_(locationInWindow), previous_(locationInWindow), timestamp_(timestamp) {}

void Touch::moveTo(Point locationInWindow, TimePoint timestamp, TouchPhase phase) {
  // The old point has to be saved before it is overwritten: a move from x = 10 to x = 15 leaves
  // previous_ at 10. Until the first move both points are the touch-down point.
  previous_ = location_;
  location_ = locationInWindow;
  timestamp_ = timestamp;
  phase_ = phase;
}

Point Touch::convert(Point windowPoint, const View* view) const {
  if (!view) return windowPoint;
  // Through the window the touch belongs to; a view that left it converts as a root.
  if (auto window = window_.lock()) return view->convertPointFrom(windowPoint, window.get());
  return view->convertPointFrom(windowPoint, nullptr);
}

Point Touch::locationInView(const View* view) const { return convert(location_, view); }

Point Touch::previousLocationInView(const View* view) const { return convert(previous_, view); }

}  // namespace platform::ui
