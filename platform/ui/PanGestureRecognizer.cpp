/*
 * Tracks a drag in window coordinates and converts to a view's directions when a caller asks. The
 * first touch resets the measurements, moves update the velocity and drive the gesture state, and
 * the translation is the distance from origin_ plus offset_.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <chrono>
#include <cmath>

#include "platform/ui/View.h"

namespace platform::ui {

namespace {
// A window-space vector expressed in `view`'s coordinate directions.
Point vectorInView(Point v, const View* view) {
  if (!view) return v;
  // Converting both ends and subtracting cancels the view's position: for an unscaled view at
  // (100, 50), (3, 4) gives (-97, -46) minus (-100, -50), again (3, 4).
  const Point a = view->convertPointFrom({0, 0}, nullptr);
  const Point b = view->convertPointFrom(v, nullptr);
  return {b.x - a.x, b.y - a.y};
}
Point vectorFromView(Point v, const View* view) {
  if (!view) return v;
  const Point a = view->convertPointTo({0, 0}, nullptr);
  const Point b = view->convertPointTo(v, nullptr);
  return {b.x - a.x, b.y - a.y};
}
}  // namespace

void PanGestureRecognizer::touchBegan(const Touch& touch) {
  if (touches().size() > 1) return;  // the first finger leads
  start_ = touch.locationInView(nullptr);
  origin_ = start_;
  offset_ = {};
  velocity_ = {};
  lastMoveTime_ = touch.timestamp();
}

void PanGestureRecognizer::touchMoved(const Touch& touch) {
  const Point p = touch.locationInView(nullptr);
  const Point prev = touch.previousLocationInView(nullptr);
  const double dt = std::chrono::duration<double>(touch.timestamp() - lastMoveTime_).count();
  // Two events with one timestamp keep the earlier velocity instead of dividing by zero.
  if (dt > 0) velocity_ = {(p.x - prev.x) / dt, (p.y - prev.y) / dt};
  lastMoveTime_ = touch.timestamp();
  if (state() == GestureState::Possible) {
    // Measured from start_, which setTranslation leaves alone.
    if (std::hypot(p.x - start_.x, p.y - start_.y) < kHysteresis) return;
    setState(GestureState::Began);
    return;
  }
  setState(GestureState::Changed);
}

void PanGestureRecognizer::touchEnded(const Touch& /*touch*/) {
  if (touches().size() > 1) return;  // other fingers still down
  setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

Point PanGestureRecognizer::translationInView(const View* view) const {
  const Point p = locationInView(nullptr);
  return vectorInView({p.x - origin_.x + offset_.x, p.y - origin_.y + offset_.y}, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  // Rebasing here makes translationInView return `translation` until the finger moves, so passing
  // zero after each change yields increments.
  origin_ = locationInView(nullptr);
  offset_ = vectorFromView(translation, view);
}

Point PanGestureRecognizer::velocityInView(const View* view) const { return vectorInView(velocity_, view); }

}  // namespace platform::ui
