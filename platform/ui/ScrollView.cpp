/*
 * Scrolls by moving the origin of the view's bounds. Offsets set in code, drags, wheel turns and
 * timed movements meet in applyOffset, which updates the bars and reports the change. A pan runs
 * from beginUserDrag through dragBy to endUserDrag, which leaves the content at rest or hands a
 * ScrollMotion to startMotion. A repeating timer then drives tick until finishMotion lands on the
 * target and reports the end. There is one motion at most, in motion_, and a callback may replace
 * it.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"

namespace platform::ui {

namespace {

// The scroll view's pan: fails when it starts along an axis its scroll view cannot scroll,
// so that a swipe on a row, or an outer scroll view, gets the touch instead.
class ScrollPanGestureRecognizer : public PanGestureRecognizer {
 protected:
  void touchBegan(const Touch& touch) override {
    if (touches().size() == 1) start_ = touch.locationInView(nullptr);
    PanGestureRecognizer::touchBegan(touch);
  }
  void touchMoved(const Touch& touch) override {
    // Judged before the base class handles the move, and only while Possible: once the pan has
    // begun, its direction no longer matters here.
    if (state() == GestureState::Possible) {
      auto scroll = std::dynamic_pointer_cast<ScrollView>(view());
      const Point p = touch.locationInView(nullptr);
      if (scroll && std::hypot(p.x - start_.x, p.y - start_.y) >= kHysteresis) {
        // Both points are converted at the same moment, so content that moved since the touch
        // began does not count as finger movement.
        const Point a = scroll->convertPointFrom(start_, nullptr);
        const Point b = scroll->convertPointFrom(p, nullptr);
        const bool horizontal = std::fabs(b.x - a.x) > std::fabs(b.y - a.y);
        if (horizontal ? !scroll->canScrollHorizontally() : !scroll->canScrollVertically()) {
          setState(GestureState::Failed);
          return;
        }
      }
    }
    PanGestureRecognizer::touchMoved(touch);
  }

 private:
  Point start_;
};

// When hi is below lo the result is lo, where std::clamp would have undefined behaviour.
double clampAxis(double v, double lo, double hi) { return std::max(lo, std::min(v, std::max(lo, hi))); }

bool near(Point a, Point b) {
  return std::fabs(a.x - b.x) < ScrollMotion::kSettledDistance && std::fabs(a.y - b.y) < ScrollMotion::kSettledDistance;
}

}  // namespace

ScrollView::ScrollView() { init(); }

ScrollView::ScrollView(const Rect& frame) : View(frame) { init(); }

ScrollView::~ScrollView() {
  if (ticker_) ticker_->invalidate();
}

void ScrollView::init() {
  setClipsToBounds(true);
  pan_ = std::make_shared<ScrollPanGestureRecognizer>();
  // The action finds its scroll view through the recognizer, so it never outlives it.
  pan_->addAction(this, [](GestureRecognizer& r) {
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(r.view())) {
      scroll->handlePan(static_cast<PanGestureRecognizer&>(r));
    }
  });
}

void ScrollView::attachPanIfNeeded() const {
  if (pan_->view()) return;
  // A view cannot hand itself out while it is being made: the pan joins its recognizers once
  // the view is held (asked for, or on its way into a window, where touches come from).
  if (auto self = std::const_pointer_cast<View>(weak_from_this().lock())) self->addGestureRecognizer(pan_);
}

std::shared_ptr<PanGestureRecognizer> ScrollView::panGestureRecognizer() const {
  attachPanIfNeeded();
  return pan_;
}

void ScrollView::willMoveToWindow(Window* window) {
  View::willMoveToWindow(window);
  if (window) attachPanIfNeeded();
}

// ---- Offset, size, insets ------------------------------------------------------------------

void ScrollView::setContentOffset(Point offset, bool animated) {
  if (!animated) {
    // A running movement has to end first, or its next tick would overwrite the offset set here.
    stopMoving();
    applyOffset(offset);
    return;
  }
  startMotion(ScrollMotion{ScrollMotion::Kind::Animation, ScrollMotion::Curve::EaseInOut, contentOffset(), offset,
                           RunLoop::main().now(), kAnimationSeconds});
}

void ScrollView::setContentSize(Size size) { contentSize_ = size; }

void ScrollView::setContentInset(EdgeInsets insets) {
  // Recorded while contentInset_ still holds the old value, which is what modelValue returns at
  // this moment.
  recordAnimatableChange(keypath::kContentInset, insets);
  contentInset_ = insets;
}

EdgeInsets ScrollView::presentedContentInset() const {
  auto v = presentedValue(keypath::kContentInset);
  return v && std::holds_alternative<EdgeInsets>(*v) ? std::get<EdgeInsets>(*v) : contentInset_;
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Kept from falling below the minimum: content 300 high in bounds 480 high gives -180 without
// insets, raised to 0, so short content rests at its start.
Point ScrollView::maximumContentOffset() const {
  const Size b = bounds().size;
  return {std::max(-contentInset_.left, contentSize_.width + contentInset_.right - b.width),
          std::max(-contentInset_.top, contentSize_.height + contentInset_.bottom - b.height)};
}

bool ScrollView::canScrollHorizontally() const {
  // The half-point margin keeps tiny differences in size from making content scrollable: 480.4
  // points in 480 do not scroll, 481 do.
  return alwaysBounceHorizontal_ || contentSize_.width + contentInset_.left + contentInset_.right >
                                        bounds().width() + ScrollMotion::kSettledDistance;
}

bool ScrollView::canScrollVertically() const {
  return alwaysBounceVertical_ || contentSize_.height + contentInset_.top + contentInset_.bottom >
                                      bounds().height() + ScrollMotion::kSettledDistance;
}

Point ScrollView::clampToContent(Point offset) const {
  const Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return {clampAxis(offset.x, lo.x, hi.x), clampAxis(offset.y, lo.y, hi.y)};
}

std::optional<AnimatableValue> ScrollView::modelValue(std::string_view keyPath) const {
  if (keyPath == keypath::kContentInset) return contentInset_;
  return View::modelValue(keyPath);
}

bool ScrollView::setModelValue(std::string_view keyPath, const AnimatableValue& value) {
  if (keyPath == keypath::kContentInset) {
    if (!std::holds_alternative<EdgeInsets>(value)) return false;
    setContentInset(std::get<EdgeInsets>(value));
    return true;
  }
  return View::setModelValue(keyPath, value);
}

void ScrollView::setScrollEnabled(bool enabled) {
  scrollEnabled_ = enabled;
  // Touches are held off through the recognizer and wheel turns through the flag; offsets set in
  // code work either way.
  pan_->setEnabled(enabled);
}

// The bounds change first, so the hook and the delegate both read the new offset. An equal offset
// returns early and reports nothing.
void ScrollView::applyOffset(Point offset) {
  if (offset == contentOffset()) return;
  Rect b = bounds();
  b.origin = offset;
  setBounds(b);
  indicators_.update(*this, dragging_ || motion_.has_value());
  contentOffsetDidChange();
  if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

// ---- Dragging ------------------------------------------------------------------------------

void ScrollView::handlePan(PanGestureRecognizer& pan) {
  switch (pan.state()) {
    case GestureState::Began:
      beginUserDrag();
      dragBy(pan.translationInView(this));
      break;
    case GestureState::Changed:
      dragBy(pan.translationInView(this));
      break;
    case GestureState::Ended:
      endUserDrag(pan.velocityInView(this));
      break;
    case GestureState::Cancelled:
      cancelUserDrag();
      break;
    default:
      break;
  }
}

void ScrollView::beginUserDrag() {
  // Stopped before the offset is read, so the drag starts from where the movement left the
  // content.
  stopMoving();
  dragging_ = true;
  dragStartOffset_ = contentOffset();
  lock_ = Lock::Undecided;
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
}

// Past an edge only the excess is scaled: with a minimum of 0, a raw offset of -40 becomes -20
// with bounces on and 0 with it off.
Point ScrollView::rubberBand(Point offset) const {
  const Point lo = minimumContentOffset(), hi = maximumContentOffset();
  auto axis = [this](double v, double min, double max) {
    if (v < min) return bounces_ ? min - (min - v) * kRubberBandFactor : min;
    if (v > max) return bounces_ ? max + (v - max) * kRubberBandFactor : max;
    return v;
  };
  return {axis(offset.x, lo.x, hi.x), axis(offset.y, lo.y, hi.y)};
}

void ScrollView::dragBy(Point translation) {
  if (!dragging_) return;
  const bool h = canScrollHorizontally(), v = canScrollVertically();
  // Decided once per drag, on the first translation that is not zero: with directional lock on and
  // both axes scrollable, (12, 5) locks to horizontal.
  if (lock_ == Lock::Undecided && (translation.x != 0 || translation.y != 0)) {
    if (!directionalLock_ || !h || !v)
      lock_ = Lock::None;
    else
      lock_ = std::fabs(translation.x) >= std::fabs(translation.y) ? Lock::Horizontal : Lock::Vertical;
  }
  // Finger and offset run in opposite directions: from offset 100, a finger 30 points further down
  // gives 70. The translation counts from the drag's start, so it is taken from the offset saved
  // there and not from the current one.
  Point raw{dragStartOffset_.x - translation.x, dragStartOffset_.y - translation.y};
  Point next = rubberBand(raw);
  if (!h || lock_ == Lock::Vertical) next.x = dragStartOffset_.x;
  if (!v || lock_ == Lock::Horizontal) next.y = dragStartOffset_.y;
  applyOffset(next);
}

void ScrollView::dragTo(Point offset) {
  if (!dragging_) return;
  if (!canScrollHorizontally()) offset.x = contentOffset().x;
  if (!canScrollVertically()) offset.y = contentOffset().y;
  applyOffset(offset);
}

bool ScrollView::scrollByWheel(Point delta) {
  if (!scrollEnabled_ || pagingEnabled_ || dragging_) return false;
  if (!canScrollHorizontally()) delta.x = 0;
  if (!canScrollVertically()) delta.y = 0;
  stopMoving();
  const Point from = contentOffset();
  const Point to = clampToContent({from.x + delta.x, from.y + delta.y});
  if (near(from, to)) return false;
  beginUserDrag();
  // dragBy takes a finger's translation, hence the reversed sign: going from 100 to 140 is passed
  // as -40.
  dragBy({from.x - to.x, from.y - to.y});
  // Without velocity the clamped content is already at rest, so no deceleration follows unless the
  // hook or the delegate picks another target.
  endUserDrag({});
  return true;
}

Point ScrollView::restingOffsetFor(Point offset, Point velocity) const {
  if (!pagingEnabled_) {
    const Point d = ScrollMotion::decayDistance(velocity);
    return clampToContent({offset.x + d.x, offset.y + d.y});
  }
  // With pages of 320, offset 340 settles on 320. Faster than 300 points per second forwards,
  // floor(1.06) + 1 gives page 2 at 640; backwards, ceil(1.06) - 1 gives page 1 at 320. An axis
  // without length keeps its offset, which avoids a division by zero.
  auto page = [](double o, double v, double length) {
    if (length <= 0) return o;
    double index = std::round(o / length);
    if (v > kPageFlickVelocity)
      index = std::floor(o / length) + 1;
    else if (v < -kPageFlickVelocity)
      index = std::ceil(o / length) - 1;
    return index * length;
  };
  const Size b = bounds().size;
  return clampToContent({page(offset.x, velocity.x, b.width), page(offset.y, velocity.y, b.height)});
}

void ScrollView::endUserDrag(Point fingerVelocity) {
  if (!dragging_) return;
  // Cleared before any callback, so the delegate sees the drag as over and a second release does
  // nothing.
  dragging_ = false;
  Point velocity{-fingerVelocity.x, -fingerVelocity.y};  // the content's, not the finger's
  if (!canScrollHorizontally() || lock_ == Lock::Vertical) velocity.x = 0;
  if (!canScrollVertically() || lock_ == Lock::Horizontal) velocity.y = 0;
  const Point now = contentOffset();
  const Point computed = restingOffsetFor(now, velocity);
  Point target = computed;
  const Point perMs{velocity.x / 1000, velocity.y / 1000};
  willEndDraggingHook(perMs, target);
  if (auto d = delegate()) d->scrollViewWillEndDragging(*this, perMs, target);
  // Compared before clamping, so it tells whether the hook or the delegate changed the target, not
  // whether the range did.
  const bool chosen = target != computed;
  target = clampToContent(target);
  const bool decelerate = !near(now, target);
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
  if (!decelerate) {
    applyOffset(target);
    // applyOffset skips an unchanged offset, so the bars are taken away explicitly.
    indicators_.update(*this, false);
    return;
  }
  // The delegate may have changed the insets meanwhile (a refresh control keeps its room open):
  // unless it chose the target itself, the content comes to rest in the range as it is now.
  target = clampToContent(chosen ? target : restingOffsetFor(now, velocity));
  if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  // A page, or a return from beyond an edge, takes the fixed settling time; a release inside the
  // content slows down exponentially, with a duration that depends on the distance.
  const bool settle = pagingEnabled_ || now != clampToContent(now);
  const TimePoint t = RunLoop::main().now();
  startMotion(settle ? ScrollMotion{ScrollMotion::Kind::Deceleration, ScrollMotion::Curve::EaseOut, now, target, t,
                                    kSettleSeconds}
                     : ScrollMotion::decay(now, target, t));
}

// ---- Timed movement ------------------------------------------------------------------------

void ScrollView::startMotion(ScrollMotion motion) {
  motion_ = motion;
  // A running ticker serves the new movement too; only the motion is swapped.
  if (ticker_) return;
  // Held weakly so the timer does not keep the view alive. A view without a shared owner gives an
  // empty pointer, and its ticks do nothing.
  std::weak_ptr<View> weak = weak_from_this();
  ticker_ = Timer::scheduledTimer(kTickInterval, true, [weak] {
    if (auto self = std::static_pointer_cast<ScrollView>(weak.lock())) self->tick();
  });
}

void ScrollView::stopMoving() {
  motion_.reset();
  if (ticker_) ticker_->invalidate();
  ticker_.reset();
  if (!dragging_) indicators_.update(*this, false);
}

void ScrollView::tick() {
  if (!motion_) return stopMoving();
  const TimePoint now = RunLoop::main().now();
  if (motion_->isFinishedAt(now)) return finishMotion();
  applyOffset(motion_->offsetAt(now));
}

void ScrollView::finishMotion() {
  // Copied because the delegate may clear or replace motion_ while applyOffset reports the last
  // step.
  const ScrollMotion done = *motion_;
  applyOffset(done.to);  // still part of the movement (a user-driven one reports as such)
  // A delegate that started another movement from didScroll replaces this one's end.
  if (!motion_ || motion_->start != done.start || motion_->to != done.to) return;
  // Cleared before the end is reported, so the delegate finds the movement over, and one it starts
  // from there is not stopped again.
  stopMoving();
  if (done.kind == ScrollMotion::Kind::Deceleration) {
    didEndDeceleratingHook();
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
  } else {
    didEndScrollingAnimationHook();
    if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
  }
}

}  // namespace platform::ui
