#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/WeakCallback.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

class GestureRecognizer;
class View;

// What a recognizer asks of its delegate. Held weakly by the recognizer.
class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  // Whether the recognizer may take part in a touch that just began (the touch's view() is
  // the view that was hit). A refused touch is not seen by the recognizer at all.
  virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& /*recognizer*/, const Touch& /*touch*/) {
    return true;
  }
};

enum class GestureState {
  Possible,   // watching the touches
  Began,      // a continuous gesture started
  Changed,    // … and moved on
  Ended,      // a continuous gesture ended, or a discrete one was recognized
  Cancelled,  // a continuous gesture was cut off
  Failed,     // the touches were not this gesture
};

// Watches the touches that reach a view (and its subviews) and turns them into a gesture.
//
// Delivery (TouchInput): for a touch that begins, the recognizers of the hit view and of each
// of its ancestors (deepest first) that are enabled and whose delegate accepts the touch take
// part in it; they see its phases before the hit view does. When one of them begins or
// recognizes, the others taking part in the same touches fail, and the view gets
// touchesCancelled instead of the rest of the touch (when cancelsTouchesInView, the default).
//
// Target-action: targets are held weakly; an action runs on every change to Began, Changed,
// Ended and Cancelled, in the order the targets were added.
//
// requireToFail(other): this recognizer's Began or Ended waits while `other` is still watching
// touches (or waiting for another tap); it happens once `other` fails and never when `other`
// recognizes.
//
// Main thread only. Held by shared_ptr (a view holds its recognizers).
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
 public:
  using Action = std::function<void(GestureRecognizer&)>;

  GestureRecognizer() = default;
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // `fn(target, recognizer)` runs while `target` lives.
  template <class T, class F>
  void addTarget(const std::shared_ptr<T>& target, F fn) {
    addAction(static_cast<const void*>(target.get()), Action(bindWeak(target, std::move(fn))));
  }
  // An action with no target: `identity` only serves removeTarget.
  void addAction(const void* identity, Action action);
  void removeTarget(const void* identity);

  GestureState state() const { return state_; }
  // The view it is attached to (null when detached or gone).
  std::shared_ptr<View> view() const { return view_.lock(); }

  bool isEnabled() const { return enabled_; }
  // Disabling cancels a gesture in progress (Began/Changed become Cancelled, else Failed).
  void setEnabled(bool enabled);

  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }

  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }

  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

  // Where the touches are (their centroid; the last place once they lifted), in `view`'s
  // coordinates (the window's when null).
  Point locationInView(const View* view) const;
  std::size_t numberOfTouches() const { return touches_.size(); }

  // The kit's kind name, as the toolkit reports it.
  virtual std::string className() const { return "UIGestureRecognizer"; }

  // ---- Called by touch delivery (TouchInput) ----------------------------------------------
  void attachTo(const std::shared_ptr<View>& view) { view_ = view; }
  void detach();
  bool acceptsTouch(const Touch& touch);
  void deliverBegan(const std::shared_ptr<Touch>& touch);
  void deliverMoved(const std::shared_ptr<Touch>& touch);
  void deliverEnded(const std::shared_ptr<Touch>& touch);
  void deliverCancelled(const std::shared_ptr<Touch>& touch);
  // A recognizer that reached an end state and has no touch left starts over.
  void resetIfFinished();
  // Still watching: Possible with touches down or a gesture half done (a tap waiting for its
  // second tap). Recognizers that require this one to fail wait meanwhile.
  bool isUndecided() const { return state_ == GestureState::Possible && (!touches_.empty() || isWaiting()); }
  // Forced to fail because another recognizer took the touches.
  void failBecauseAnotherRecognized();

 protected:
  // Subclass hooks: follow the touch and call setState().
  virtual void touchBegan(const Touch& touch) = 0;
  virtual void touchMoved(const Touch& touch) = 0;
  virtual void touchEnded(const Touch& touch) = 0;
  virtual void touchCancelled(const Touch& touch);
  // Back to the start, after an end state (cancel timers here).
  virtual void reset() {}
  // A gesture in progress without a finger down (a multi-tap between taps).
  virtual bool isWaiting() const { return false; }

  // Moves to `state`, honouring requireToFail, sending the actions and, on Began or Ended,
  // making the other recognizers of the touches fail.
  void setState(GestureState state);

  const std::vector<std::shared_ptr<Touch>>& touches() const { return touches_; }

 private:
  void applyState(GestureState state);
  void sendActions();
  void requirementResolved(const GestureRecognizer& other, bool otherFailed);
  bool waitsForFailure() const;
  bool tracks(const Touch& touch) const;

  GestureState state_ = GestureState::Possible;
  std::optional<GestureState> deferred_;  // a Began/Ended waiting for a requirement to fail
  std::weak_ptr<View> view_;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::pair<const void*, Action>> actions_;
  std::vector<std::weak_ptr<GestureRecognizer>> mustFail_;
  std::vector<std::weak_ptr<GestureRecognizer>> waitingOnMe_;
  std::vector<std::shared_ptr<Touch>> touches_;
  std::shared_ptr<Touch> lastTouch_;  // where the gesture was when its touches lifted
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
};

}  // namespace platform::ui
