/*
 * Runs a gesture's state machine: delivered touches reach the subclass hooks, which call setState,
 * and that either holds a Began or Ended in deferred_ while a required recognizer is undecided or
 * passes the state to applyState. There the state is stored, TouchInput learns of a recognition,
 * the actions run, and recognizers waiting on this one are told the outcome. An end state lasts
 * until no touch is left, when resetIfFinished returns to Possible.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/TouchInput.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {
bool isEndState(GestureState s) {
  return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}
}  // namespace

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addAction(const void* identity, Action action) {
  if (action) actions_.emplace_back(identity, std::move(action));
}

void GestureRecognizer::removeTarget(const void* identity) {
  std::erase_if(actions_, [&](const auto& entry) { return entry.first == identity; });
}

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled) return;
  // Stop taking part in the touches now down; a gesture in progress is cut off.
  const bool inProgress = state_ == GestureState::Began || state_ == GestureState::Changed;
  // Cleared before the state changes, so that resetIfFinished below can return to Possible at
  // once; actions run meanwhile get their location from lastTouch_.
  touches_.clear();
  if (inProgress) {
    applyState(GestureState::Cancelled);
  } else if (state_ == GestureState::Possible) {
    deferred_.reset();
    applyState(GestureState::Failed);
  }
  resetIfFinished();
}

void GestureRecognizer::detach() {
  view_.reset();
  const bool inProgress = state_ == GestureState::Began || state_ == GestureState::Changed;
  touches_.clear();
  if (inProgress) applyState(GestureState::Cancelled);
  deferred_.reset();
  // With the touches gone, only a gesture between taps is still undecided; failing it gives the
  // recognizers that wait on it their answer.
  if (state_ == GestureState::Possible && isWaiting()) applyState(GestureState::Failed);
  resetIfFinished();
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  if (!other || other.get() == this) return;
  // Both links are weak, so two recognizers tied by a requirement do not keep each other alive.
  mustFail_.push_back(other);
  other->waitingOnMe_.push_back(weak_from_this());
}

Point GestureRecognizer::locationInView(const View* view) const {
  if (touches_.empty()) return lastTouch_ ? lastTouch_->locationInView(view) : Point{};
  Point sum;
  for (const auto& touch : touches_) {
    const Point p = touch->locationInView(view);
    sum.x += p.x;
    sum.y += p.y;
  }
  const double n = double(touches_.size());
  return {sum.x / n, sum.y / n};
}

bool GestureRecognizer::acceptsTouch(const Touch& touch) {
  if (!enabled_ || view_.expired()) return false;
  // An end state remains while earlier touches are still down, and a new touch may not join that
  // finished gesture.
  if (isEndState(state_)) return false;
  if (auto d = delegate_.lock()) return d->gestureRecognizerShouldReceiveTouch(*this, touch);
  return true;
}

bool GestureRecognizer::tracks(const Touch& touch) const {
  return std::any_of(touches_.begin(), touches_.end(), [&](const auto& t) { return t.get() == &touch; });
}

void GestureRecognizer::deliverBegan(const std::shared_ptr<Touch>& touch) {
  touches_.push_back(touch);
  lastTouch_ = touch;
  touchBegan(*touch);
}

void GestureRecognizer::deliverMoved(const std::shared_ptr<Touch>& touch) {
  if (!tracks(*touch)) return;
  lastTouch_ = touch;
  if (!isEndState(state_)) touchMoved(*touch);
}

void GestureRecognizer::deliverEnded(const std::shared_ptr<Touch>& touch) {
  if (!tracks(*touch)) return;
  lastTouch_ = touch;
  if (!isEndState(state_)) touchEnded(*touch);
  // Removed only after the hook has run, so the hook still finds the lifting touch in touches()
  // and in the centroid.
  std::erase(touches_, touch);
  resetIfFinished();
}

void GestureRecognizer::deliverCancelled(const std::shared_ptr<Touch>& touch) {
  if (!tracks(*touch)) return;
  lastTouch_ = touch;
  if (!isEndState(state_)) touchCancelled(*touch);
  std::erase(touches_, touch);
  resetIfFinished();
}

void GestureRecognizer::touchCancelled(const Touch& /*touch*/) {
  if (state_ == GestureState::Began || state_ == GestureState::Changed) {
    setState(GestureState::Cancelled);
  } else {
    setState(GestureState::Failed);
  }
}

void GestureRecognizer::resetIfFinished() {
  if (!isEndState(state_) || !touches_.empty()) return;
  state_ = GestureState::Possible;
  deferred_.reset();
  reset();
}

void GestureRecognizer::failBecauseAnotherRecognized() {
  if (state_ != GestureState::Possible) return;
  deferred_.reset();
  applyState(GestureState::Failed);
  resetIfFinished();
}

bool GestureRecognizer::waitsForFailure() const {
  return std::any_of(mustFail_.begin(), mustFail_.end(), [](const auto& weak) {
    auto other = weak.lock();
    return other && other->isUndecided();
  });
}

void GestureRecognizer::setState(GestureState state) {
  if (deferred_) {
    // Still waiting for a requirement to fail: keep only where the gesture stands.
    if (state == GestureState::Changed) return;
    if (state == GestureState::Ended) {
      // Replaces a held Began, so once the requirement fails the actions get Ended with no Began
      // before it.
      deferred_ = GestureState::Ended;
      return;
    }
    deferred_.reset();
    // The actions never heard of the held state, so a cancellation becomes Failed, which sends
    // them nothing.
    if (state == GestureState::Cancelled) state = GestureState::Failed;
  }
  if (state == state_) {
    if (state == GestureState::Changed) sendActions();  // every move of a continuous gesture
    return;
  }
  const bool recognizing =
      state_ == GestureState::Possible && (state == GestureState::Began || state == GestureState::Ended);
  if (recognizing && waitsForFailure()) {
    deferred_ = state;
    return;
  }
  if (state == GestureState::Failed) deferred_.reset();
  applyState(state);
  resetIfFinished();
}

void GestureRecognizer::applyState(GestureState state) {
  // Actions may drop the last reference to this recognizer (by detaching it from its view).
  const auto self = weak_from_this().lock();
  // Must be worked out before state_ is overwritten, since a recognition is defined by leaving
  // Possible.
  const bool recognized =
      state_ == GestureState::Possible && (state == GestureState::Began || state == GestureState::Ended);
  state_ = state;
  if (recognized) TouchInput::shared().recognizerDidRecognize(*this);
  if (state != GestureState::Possible && state != GestureState::Failed) sendActions();
  if (recognized || state == GestureState::Failed) {
    // Copied because the calls below can run actions, and those may add new requirements to the
    // list.
    const auto waiting = waitingOnMe_;
    for (const auto& weak : waiting) {
      if (auto other = weak.lock()) other->requirementResolved(*this, state == GestureState::Failed);
    }
  }
}

void GestureRecognizer::requirementResolved(const GestureRecognizer& /*other*/, bool otherFailed) {
  if (state_ != GestureState::Possible) return;
  if (!otherFailed) {
    // The gesture this one waited on happened instead.
    if (deferred_ || isUndecided()) {
      deferred_.reset();
      applyState(GestureState::Failed);
      resetIfFinished();
    }
    return;
  }
  // The failed recognizer already has its new state here, so waitsForFailure no longer counts it.
  // With two requirements, the first failure changes nothing while the second is undecided.
  if (deferred_ && !waitsForFailure()) {
    const GestureState next = *deferred_;
    deferred_.reset();
    applyState(next);
    resetIfFinished();
  }
}

void GestureRecognizer::sendActions() {
  const auto actions = actions_;  // an action may add or remove targets
  // Because the loop walks the copy, an action removed by an earlier one still runs this time.
  for (const auto& [identity, action] : actions) action(*this);
}

}  // namespace platform::ui
