#pragma once

#include <memory>
#include <optional>

#include "platform/Timer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScrollIndicators.h"
#include "platform/ui/ScrollMotion.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ScrollView;

// What a scroll view tells its delegate, in this order for a drag:
//   willBeginDragging, didScroll × n, willEndDragging, didEndDragging(decelerate),
//   [willBeginDecelerating, didScroll × n, didEndDecelerating].
// didScroll comes with every change of the content offset (also past the content's edges while
// the finger pulls, and for changes made in code). Held weakly.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView& /*scrollView*/) {}
  virtual void scrollViewWillBeginDragging(ScrollView& /*scrollView*/) {}
  // `velocity` in points per millisecond (as the phone's toolkit reports it), positive when
  // the content offset grows. `targetContentOffset` is where the content will come to rest;
  // the delegate may change it (it is kept inside the scrollable range).
  virtual void scrollViewWillEndDragging(ScrollView& /*scrollView*/, Point /*velocity*/,
                                         Point& /*targetContentOffset*/) {}
  // `decelerate`: the content moves on after the finger lifted (a flick, a page to settle on,
  // or a bounce back from beyond an edge).
  virtual void scrollViewDidEndDragging(ScrollView& /*scrollView*/, bool /*decelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView& /*scrollView*/) {}
  virtual void scrollViewDidEndDecelerating(ScrollView& /*scrollView*/) {}
  // An animated setContentOffset (or a table's animated scroll to a row) has arrived.
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& /*scrollView*/) {}
};

// A view whose content (its subviews) moves under its bounds: the content offset is the
// bounds' origin.
//
// Dragging: the scroll view's own pan recognizer (panGestureRecognizer(); others may add
// targets to it) moves the content with the finger. Past an edge the content follows at half
// the finger's speed when bounces() is on, and stops at the edge when it is off. On release
// the content decelerates: to the nearest page (or the next one, for a flick) when paging,
// else freely with an exponential slow-down, and back inside the content when it was pulled
// beyond an edge. An axis scrolls when the content (with its insets) is longer than the
// bounds, or when alwaysBounce… is set for it; a pan that starts along an axis that cannot
// scroll fails, so that swipes and outer scroll views get the touch. With directional lock on,
// a drag that starts mostly along one axis stays on it.
//
// Time: movements after a release and animated offset changes run on the main run loop's clock
// (virtual in tests), ticking every 1/60 s; each tick sets the offset and reports didScroll.
//
// Main thread only, like the rest of the kit.
class ScrollView : public View {
 public:
  // Movement ticks: the offset is recomputed and reported this often while content moves.
  static constexpr Duration kTickInterval = std::chrono::microseconds(16667);
  // An animated setContentOffset takes this long.
  static constexpr double kAnimationSeconds = 0.3;
  // Settling on a page, or back inside the content after a pull past an edge.
  static constexpr double kSettleSeconds = 0.3;
  // A release faster than this (points per second) turns the page even before half-way.
  static constexpr double kPageFlickVelocity = 300;
  // Past an edge the content follows the finger at this fraction of its movement.
  static constexpr double kRubberBandFactor = 0.5;

  ScrollView();
  explicit ScrollView(const Rect& frame);
  ~ScrollView() override;

  std::string className() const override { return "UIScrollView"; }

  // ---- Offset, size, insets ---------------------------------------------------------------
  Point contentOffset() const { return bounds().origin; }
  // Without animation: at once, one didScroll (any movement in progress stops). With: moves
  // there in kAnimationSeconds, reporting every tick, then scrollViewDidEndScrollingAnimation.
  // The offset is not kept inside the content (as on the phone).
  void setContentOffset(Point offset, bool animated = false);
  Size contentSize() const { return contentSize_; }
  // Subclasses may override to follow changes of the size (call the base).
  virtual void setContentSize(Size size);
  EdgeInsets contentInset() const { return contentInset_; }
  // Animatable ("contentInset" inside an animation block). Does not move the offset.
  void setContentInset(EdgeInsets insets);
  EdgeInsets presentedContentInset() const;
  // The smallest and largest offsets the content comes to rest at.
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;

  // ---- Behaviour --------------------------------------------------------------------------
  bool isScrollEnabled() const { return scrollEnabled_; }
  // Off: the pan recognizer is disabled (a drag in progress is cancelled).
  void setScrollEnabled(bool enabled);
  bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
  bool bounces() const { return bounces_; }
  void setBounces(bool bounces) { bounces_ = bounces; }
  bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
  bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
  bool isDirectionalLockEnabled() const { return directionalLock_; }
  void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
  // Thin bars along the right and bottom edges while the content moves (ScrollIndicators.h).
  bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
  void setShowsHorizontalScrollIndicator(bool on) { showsHorizontalIndicator_ = on; }
  bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
  void setShowsVerticalScrollIndicator(bool on) { showsVerticalIndicator_ = on; }
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;

  // ---- State ------------------------------------------------------------------------------
  // A finger is down and moving the content.
  bool isDragging() const { return dragging_; }
  bool isTracking() const { return dragging_; }
  // The content moves on after a release.
  bool isDecelerating() const { return motion_ && motion_->kind == ScrollMotion::Kind::Deceleration; }
  // Any timed movement (deceleration or animated offset) is in progress.
  bool isMoving() const { return motion_.has_value(); }

  std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const;
  // The position bars (subviews only while the content moves).
  const ScrollIndicators& scrollIndicators() const { return indicators_; }

  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }

  // ---- A user's drag, as the pan recognizer drives it (and ScrollDragSimulator in tests) ---
  // The finger goes down and starts moving: stops any movement, willBeginDragging.
  void beginUserDrag();
  // The finger has moved by `translation` (this view's coordinates) since beginUserDrag.
  void dragBy(Point translation);
  // Puts the content at `offset` as a drag would (no rubber band applied; axes that cannot
  // scroll keep their offset), reporting didScroll. For test helpers that steer the offset.
  void dragTo(Point offset);
  // The finger lifts moving at `velocity` (points per second, finger direction, this view's
  // coordinates): willEndDragging, didEndDragging(decelerate), then the deceleration.
  void endUserDrag(Point fingerVelocity);
  // The drag was cut off (the recognizer was cancelled): as a release without velocity.
  void cancelUserDrag() { endUserDrag({}); }

  // Stops any timed movement where it is, without reporting its end.
  void stopMoving();

  // A turn of the mouse wheel: the content moves by `delta` (a change of the content offset, in
  // points), kept inside the content, and the delegate hears it as a short drag released at
  // rest (so a list that loads more at the end of a drag does so). False, with nothing told,
  // when the content cannot move that way: an outer scroll view may take the turn. Paging views
  // take no wheel.
  bool scrollByWheel(Point delta);

  // "contentInset" as an animatable key path (plus the view's own).
  std::optional<AnimatableValue> modelValue(std::string_view keyPath) const override;
  bool setModelValue(std::string_view keyPath, const AnimatableValue& value) override;

 protected:
  void willMoveToWindow(Window* window) override;

  // Hooks for subclasses, called before the delegate hears the same event.
  virtual void contentOffsetDidChange() {}
  virtual void willEndDraggingHook(Point /*velocityPerMs*/, Point& /*target*/) {}
  virtual void didEndDeceleratingHook() {}
  virtual void didEndScrollingAnimationHook() {}

  // Where a release at `offset` with content velocity `velocity` (points per second) comes to
  // rest: a page when paging, else the end of a free deceleration; inside the content.
  Point restingOffsetFor(Point offset, Point velocity) const;
  Point clampToContent(Point offset) const;
  // Sets the offset and reports it (hook, then delegate) when it changed.
  void applyOffset(Point offset);
  void startMotion(ScrollMotion motion);

 private:
  void init();
  void attachPanIfNeeded() const;
  void handlePan(PanGestureRecognizer& pan);
  void tick();
  void finishMotion();
  Point rubberBand(Point offset) const;

  Size contentSize_;
  EdgeInsets contentInset_;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceHorizontal_ = false;
  bool alwaysBounceVertical_ = false;
  bool directionalLock_ = false;
  bool showsHorizontalIndicator_ = true;
  bool showsVerticalIndicator_ = true;

  bool dragging_ = false;
  Point dragStartOffset_;
  enum class Lock { Undecided, None, Horizontal, Vertical } lock_ = Lock::Undecided;
  std::optional<ScrollMotion> motion_;
  std::shared_ptr<Timer> ticker_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  ScrollIndicators indicators_;
};

using ScrollViewPtr = std::shared_ptr<ScrollView>;

}  // namespace platform::ui
