#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Graphics.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

class Control;
class GestureRecognizer;
class View;
class Window;

// Turns raw finger input into touches delivered to views and gesture recognizers, as the
// device does:
//
// - began: the window hit-tests the point (View::hitTest: hidden views, alpha below 0.01 and
//   views with interaction off are skipped, the deepest view wins). The recognizers of the hit
//   view and its ancestors that accept the touch see it first, then the hit view gets
//   touchesBegan (handed up the responder chain unless handled).
// - moved / ended: recognizers first, then the hit view, until a recognizer that cancels touches
//   in its view begins or recognizes: the view then gets touchesCancelled and nothing more.
// - cancelled: recognizers and view are told.
//
// Controls track their own touches instead of handing them up the chain: highlighted while the
// finger is on them (within 70 points of their bounds), touch down, drag inside / outside /
// enter / exit, touch up inside or outside, touch cancel. A disabled control takes the touch
// and sends nothing. A tap recognizer of an ancestor does not take a single tap that lands on
// a control, so the control's own action wins (buttons keep working under a tap on their
// container).
//
// Input comes from the desktop window or from tests (TouchSimulator.h). Main thread only.
class TouchInput {
 public:
  using TouchId = int;

  static TouchInput& shared();

  // Starts a touch at `location` in `window`'s coordinates (the key window when null) and
  // answers its id; -1 when there is no window.
  // `modifiers`: the keys held with a pointer's press (TouchModifier bits; a Shift-click
  // extends a text selection).
  TouchId touchDown(Point location, const std::shared_ptr<Window>& window = nullptr, unsigned modifiers = 0);
  void touchMove(TouchId id, Point location);
  void touchUp(TouchId id, Point location);
  void touchCancel(TouchId id);

  // The touch with this id while it is down (null afterwards).
  std::shared_ptr<Touch> touch(TouchId id) const;
  std::size_t activeTouchCount() const { return active_.size(); }

  // Drops every touch without delivering anything (test set-up).
  void reset();

  // ---- Called by GestureRecognizer ---------------------------------------------------------
  // `recognizer` began or recognized: the others sharing its touches fail, and the views of
  // those touches are cancelled when it cancels touches in its view.
  void recognizerDidRecognize(GestureRecognizer& recognizer);

 private:
  struct Active {
    std::shared_ptr<Touch> touch;
    std::shared_ptr<View> view;  // kept alive while the touch is down
    bool viewBegan = false;      // the view got touchesBegan
    bool viewCancelled = false;  // a recognizer took the touch: the view hears nothing more
    bool controlInside = false;  // a control's touch is inside it (for drag enter / exit)
  };

  TouchInput() = default;
  Event makeEvent() const;
  void deliverToView(TouchId id, TouchPhase phase);
  void endTouch(TouchId id, Point location, bool cancelled);
  void trackControl(Control& control, TouchPhase phase, const Touch& touch, Active& active);

  std::map<TouchId, Active> active_;
  TouchId nextId_ = 1;
  // The last tap's place and time, for the tap count of the next touch.
  Point lastTapLocation_;
  TimePoint lastTapTime_{};
  int lastTapCount_ = 0;
};

}  // namespace platform::ui
