#pragma once

#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Responder.h"

namespace platform::ui {

class GestureRecognizer;
class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// Keys held when a pointer pressed (a desktop's mouse); a finger holds none.
enum TouchModifier : unsigned { kTouchModifierShift = 1U << 0 };

// One finger on the screen, from touch down to lift (or cancellation). Locations are kept in
// the window's coordinates and converted on request, so a view that moved meanwhile still
// reads the right point. The view and window are held weakly: a touch may outlive them.
// Main thread only.
class Touch {
 public:
  Touch(const std::shared_ptr<Window>& window, const std::shared_ptr<View>& view, Point locationInWindow,
        TimePoint timestamp);

  TouchPhase phase() const { return phase_; }
  // The view hit when the touch began (null when nothing was hit or it is gone).
  std::shared_ptr<View> view() const { return view_.lock(); }
  std::shared_ptr<Window> window() const { return window_.lock(); }
  // In `view`'s coordinates; in the window's when `view` is null.
  Point locationInView(const View* view) const;
  Point previousLocationInView(const View* view) const;
  int tapCount() const { return tapCount_; }
  // TouchModifier bits held when the touch began.
  unsigned modifiers() const { return modifiers_; }
  TimePoint timestamp() const { return timestamp_; }

  // The recognizers that take part in this touch (chosen when it began).
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

 private:
  friend class TouchInput;

  void moveTo(Point locationInWindow, TimePoint timestamp, TouchPhase phase);
  Point convert(Point windowPoint, const View* view) const;

  std::weak_ptr<Window> window_;
  std::weak_ptr<View> view_;
  Point location_;
  Point previous_;
  TimePoint timestamp_;
  TouchPhase phase_ = TouchPhase::Began;
  int tapCount_ = 1;
  unsigned modifiers_ = 0;
  std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
};

// The touches of one delivery: every touch on the screen now, and when it happened.
class Event {
 public:
  Event(TouchSet allTouches, TimePoint timestamp) : all_(std::move(allTouches)), timestamp_(timestamp) {}
  const TouchSet& allTouches() const { return all_; }
  TimePoint timestamp() const { return timestamp_; }

 private:
  TouchSet all_;
  TimePoint timestamp_;
};

}  // namespace platform::ui
