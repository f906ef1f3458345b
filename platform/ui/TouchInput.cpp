/*
 * Carries each finger from press to lift or cancellation, keyed by an id in active_. A press
 * hit-tests the window, collects the recognizers that accept the touch and registers it; every
 * later step looks the id up, updates the touch, tells the recognizers and then the view or
 * control. A recognizer that succeeds calls back into recognizerDidRecognize, which may cut the
 * view off in the middle of a delivery. Handlers can thus change active_ while it is in use, so
 * entries are looked up again by id after calls out and recognizer lists are copied before they
 * are walked.
 */
#include "platform/ui/TouchInput.h"

#include <algorithm>
#include <cmath>

#include "platform/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// A touch that begins this soon after the last lift, this close to it, counts as one more tap
// of a multi-tap (the touch's tapCount).
constexpr Duration kMultiTapInterval = std::chrono::milliseconds(350);
constexpr double kMultiTapDistance = 45;

// A finger that strays this far outside a control still counts as inside it (as on the device).
constexpr double kControlTouchMargin = 70;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The device gives a control's own single tap precedence over a tap recognizer of an ancestor.
bool yieldsToControl(const GestureRecognizer& recognizer, const View* hit, const View* owner) {
  const auto* tap = dynamic_cast<const TapGestureRecognizer*>(&recognizer);
  // Recognizers that want two or more taps do not yield, nor do other kinds of recognizer.
  if (!tap || tap->numberOfTapsRequired() != 1) return false;
  // A recognizer attached to the control itself has owner == hit and still takes part. Only the
  // hit view is tested, so a hit on a plain view inside a control does not count as a hit on the
  // control.
  return owner != hit && dynamic_cast<const Control*>(hit) != nullptr;
}

}  // namespace

TouchInput& TouchInput::shared() {
  static TouchInput input;
  return input;
}

std::shared_ptr<Touch> TouchInput::touch(TouchId id) const {
  auto it = active_.find(id);
  return it == active_.end() ? nullptr : it->second.touch;
}

void TouchInput::reset() {
  for (auto& [id, active] : active_) active.touch->recognizers_.clear();  // they hold the touch too
  // nextId_ is not reset, so an id from before cannot match a touch that begins later.
  active_.clear();
  lastTapCount_ = 0;
}

Event TouchInput::makeEvent() const {
  TouchSet all;
  // A touch that is ending is still in active_ during its last delivery, so the event includes it.
  for (const auto& [id, active] : active_) all.push_back(active.touch);
  return Event(std::move(all), RunLoop::main().now());
}

TouchInput::TouchId TouchInput::touchDown(Point location, const std::shared_ptr<Window>& window, unsigned modifiers) {
  auto win = window ? window : Application::shared().keyWindow();
  if (!win) return -1;
  const TimePoint now = RunLoop::main().now();
  std::shared_ptr<View> hit = win->hitTest(location);
  auto touch = std::make_shared<Touch>(win, hit, location, now);
  touch->modifiers_ = modifiers;
  // The gap runs from the last lift to this press. After a single tap, a press 300 ms later and 10
  // points away gets tapCount 2; one 400 ms later stays at 1. After a cancelled touch
  // lastTapCount_ is 0 and the count starts again.
  if (lastTapCount_ > 0 && now - lastTapTime_ <= kMultiTapInterval &&
      distance(location, lastTapLocation_) <= kMultiTapDistance) {
    touch->tapCount_ = lastTapCount_ + 1;
  }

  // The recognizers of the hit view first, then those of each ancestor.
  for (View* v = hit.get(); v; v = v->superview().get()) {
    const auto recognizers = v->gestureRecognizers();
    for (const auto& recognizer : recognizers) {
      if (yieldsToControl(*recognizer, hit.get(), v)) continue;
      if (recognizer->acceptsTouch(*touch)) touch->recognizers_.push_back(recognizer);
    }
  }

  const TouchId id = nextId_++;
  // Registered before any delivery, because a recognizer may succeed within deliverBegan and
  // recognizerDidRecognize finds its touches through active_. If that cancels the view, the Began
  // delivery below is dropped and the view never hears of the touch.
  active_[id] = Active{touch, hit};
  const auto recognizers = touch->recognizers_;
  for (const auto& recognizer : recognizers) recognizer->deliverBegan(touch);
  deliverToView(id, TouchPhase::Began);
  return id;
}

void TouchInput::touchMove(TouchId id, Point location) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  // Held by its own pointer, since a handler may erase the entry that `it` refers to.
  const auto touch = it->second.touch;
  touch->moveTo(location, RunLoop::main().now(), TouchPhase::Moved);
  const auto recognizers = touch->recognizers_;
  for (const auto& recognizer : recognizers) recognizer->deliverMoved(touch);
  deliverToView(id, TouchPhase::Moved);
}

void TouchInput::touchUp(TouchId id, Point location) { endTouch(id, location, false); }

void TouchInput::touchCancel(TouchId id) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  // A cancellation brings no point of its own, so the touch ends where it was last seen.
  endTouch(id, it->second.touch->location_, true);
}

void TouchInput::endTouch(TouchId id, Point location, bool cancelled) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  const auto touch = it->second.touch;
  const TimePoint now = RunLoop::main().now();
  touch->moveTo(location, now, cancelled ? TouchPhase::Cancelled : TouchPhase::Ended);
  const auto recognizers = touch->recognizers_;
  for (const auto& recognizer : recognizers) {
    if (cancelled) {
      recognizer->deliverCancelled(touch);
    } else {
      recognizer->deliverEnded(touch);
    }
  }
  // The view is told before the erase, since deliverToView needs the entry. The erase goes by id
  // because `it` may no longer be valid after the handlers.
  deliverToView(id, cancelled ? TouchPhase::Cancelled : TouchPhase::Ended);
  active_.erase(id);
  // A recognizer keeps its last touch (for its location afterwards): the touch lets go of them.
  touch->recognizers_.clear();
  if (!cancelled) {
    // The next press is measured from the lift point, not from where this touch went down.
    lastTapLocation_ = location;
    lastTapTime_ = now;
    lastTapCount_ = touch->tapCount_;
  } else {
    lastTapCount_ = 0;
  }
}

void TouchInput::deliverToView(TouchId id, TouchPhase phase) {
  auto it = active_.find(id);
  if (it == active_.end()) return;
  Active& active = it->second;
  if (!active.view || active.viewCancelled) return;
  // A view that was not told of the start is not told of a move or an end either.
  if (phase != TouchPhase::Began && !active.viewBegan) return;
  // The view (and the chain above it) stays alive for the call even if a handler removes it.
  const auto view = active.view;
  if (auto control = std::dynamic_pointer_cast<Control>(view)) {
    if (phase == TouchPhase::Began) active.viewBegan = true;
    trackControl(*control, phase, *active.touch, active);
    // Checked again because an action sent by trackControl may have disabled the control.
    if (control->isEnabled()) control->didTrackTouch(phase, *active.touch);
    return;
  }
  // The set holds just the touch that changed; the event lists all that are down.
  const TouchSet touches{active.touch};
  const Event event = makeEvent();
  switch (phase) {
    case TouchPhase::Began:
      // Set before the call, so that a recognizer succeeding inside touchesBegan still gets
      // touchesCancelled sent to the view.
      active.viewBegan = true;
      view->touchesBegan(touches, event);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      view->touchesMoved(touches, event);
      break;
    case TouchPhase::Ended:
      view->touchesEnded(touches, event);
      break;
    case TouchPhase::Cancelled:
      view->touchesCancelled(touches, event);
      break;
  }
}

void TouchInput::trackControl(Control& control, TouchPhase phase, const Touch& touch, Active& active) {
  if (!control.isEnabled()) return;  // a disabled control takes the touch and does nothing
  // The negative inset enlarges the bounds: a control 100 wide counts x from -70 to 170 as inside.
  const Rect area = control.bounds().insetBy(-kControlTouchMargin, -kControlTouchMargin);
  const bool inside = area.contains(touch.locationInView(&control));
  switch (phase) {
    case TouchPhase::Began:
      // The hit test chose this control, so the touch starts as inside without consulting the
      // area.
      active.controlInside = true;
      control.setHighlighted(true);
      control.sendActionsForControlEvents(touch.tapCount() > 1 ? ControlEventTouchDown | ControlEventTouchDownRepeat
                                                               : ControlEventTouchDown);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary: {
      unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
      // Crossing the edge adds an event to the drag itself. For that 100-wide control, a move from
      // x = 150 to x = 180 sends DragOutside and DragExit together and drops the highlight; coming
      // back to 160 sends DragInside and DragEnter.
      if (inside != active.controlInside) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
      active.controlInside = inside;
      control.setHighlighted(inside);
      control.sendActionsForControlEvents(events);
      break;
    }
    case TouchPhase::Ended:
      control.setHighlighted(false);
      control.sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
      break;
    case TouchPhase::Cancelled:
      control.setHighlighted(false);
      control.sendActionsForControlEvents(ControlEventTouchCancel);
      break;
  }
}

void TouchInput::recognizerDidRecognize(GestureRecognizer& recognizer) {
  // The ids are gathered first because the calls below can add or remove touches, which would
  // upset a loop over active_.
  std::vector<TouchId> ids;
  for (const auto& [id, active] : active_) {
    const auto& list = active.touch->recognizers_;
    if (std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.get() == &recognizer; })) {
      ids.push_back(id);
    }
  }
  for (TouchId id : ids) {
    auto it = active_.find(id);
    if (it == active_.end()) continue;
    const auto others = it->second.touch->recognizers_;
    for (const auto& other : others) {
      if (other.get() != &recognizer) other->failBecauseAnotherRecognized();
    }
    if (!recognizer.cancelsTouchesInView()) continue;
    // Failing the other recognizers may have ended the touch or already cancelled its view, so the
    // entry is looked up afresh.
    it = active_.find(id);
    if (it == active_.end() || it->second.viewCancelled) continue;
    const bool began = it->second.viewBegan;
    if (began) deliverToView(id, TouchPhase::Cancelled);
    it = active_.find(id);
    // Set after the cancellation is delivered, because deliverToView drops whatever comes once the
    // flag is on. A view that had not begun gets no cancellation, but the flag still holds back
    // its later Began.
    if (it != active_.end()) it->second.viewCancelled = true;
  }
}

}  // namespace platform::ui
