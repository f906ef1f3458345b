#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AnimatableValue.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

class View;

// Animations run on the main run loop's clock (virtual in tests): an animation added at time T
// with begin time b and duration d presents its values during [T + b, T + b + d] and calls its
// stop callback at T + b + d (as a delayed call of the loop). Nothing moves by itself between
// turns of the loop: the presented value is computed from the clock whenever it is read or drawn.

// ---- Timing ----------------------------------------------------------------------------------

// A cubic Bézier easing from (0,0) to (1,1) through two control points.
struct TimingFunction {
  double c1x = 0, c1y = 0, c2x = 1, c2y = 1;

  static TimingFunction linear() { return {0, 0, 1, 1}; }
  static TimingFunction easeIn() { return {0.42, 0, 1, 1}; }
  static TimingFunction easeOut() { return {0, 0, 0.58, 1}; }
  static TimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }

  // The eased fraction for a time fraction x in 0…1.
  double operator()(double x) const;
};

// The curve of a view animation block.
enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };
TimingFunction timingFor(AnimationCurve curve);
const char* curveName(AnimationCurve curve);  // "easeInOut", "easeIn", "easeOut", "linear"

// What an animation presents outside its active time.
enum class FillMode {
  Removed,    // nothing: the model value shows
  Forwards,   // the end value after the end (while the animation stays attached)
  Backwards,  // the start value before the begin time
  Both,
};

// ---- Layer animations --------------------------------------------------------------------------

// The common part of every layer animation. Fields are set before the animation is added to a
// view (View::addAnimation) and not changed afterwards.
class LayerAnimation {
 public:
  virtual ~LayerAnimation() = default;

  // Seconds. A duration of 0 means the default of 0.25 s (inside a group too).
  double duration = 0;
  // Seconds after the time the animation is added (inside a group: after the group's start).
  double beginTime = 0;
  TimingFunction timing = TimingFunction::linear();
  // Number of cycles; 0 means 1, INFINITY repeats for ever (no stop callback then).
  double repeatCount = 0;
  bool autoreverses = false;
  FillMode fillMode = FillMode::Removed;
  // Stay attached (presenting per the fill mode) after the end instead of being taken off.
  bool removedOnCompletion = true;

  // Called on the main loop when the animation begins, and when it stops: finished is true at its
  // natural end and false when it was removed (or its view left the tree) before.
  std::function<void()> onStart;
  std::function<void(bool finished)> onStop;

  static constexpr double kDefaultDuration = 0.25;
  double effectiveDuration() const { return duration > 0 ? duration : kDefaultDuration; }
  // Seconds from the begin time to the end of the last cycle (INFINITY for ever).
  double activeDuration() const;

  // Puts into `values` what this animation presents at `localTime` (seconds after it was added,
  // or after its group's start), on top of what is there already. `model` answers a key path's
  // model value. Answers whether it presented anything.
  using ValueMap = std::vector<std::pair<std::string, AnimatableValue>>;
  using ModelReader = std::function<std::optional<AnimatableValue>(const std::string&)>;
  bool present(double localTime, ValueMap& values, const ModelReader& model) const;

  // The key paths this animation touches (a group: those of its children).
  virtual std::vector<std::string> keyPaths() const = 0;

 protected:
  // `fraction` is the eased progress of the current cycle, 0…1.
  virtual void presentAt(double fraction, ValueMap& values, const ModelReader& model) const = 0;
};

// From one value to another; a missing end takes the value presented underneath (the model).
class BasicAnimation : public LayerAnimation {
 public:
  explicit BasicAnimation(std::string keyPath) : keyPath(std::move(keyPath)) {}
  std::string keyPath;
  std::optional<AnimatableValue> fromValue;
  std::optional<AnimatableValue> toValue;

  std::vector<std::string> keyPaths() const override { return {keyPath}; }

 protected:
  void presentAt(double fraction, ValueMap& values, const ModelReader& model) const override;
};

// Through a list of values at key times, or (for "position") along a path.
class KeyframeAnimation : public LayerAnimation {
 public:
  enum class CalculationMode { Linear, Discrete };
  explicit KeyframeAnimation(std::string keyPath) : keyPath(std::move(keyPath)) {}
  std::string keyPath;
  std::vector<AnimatableValue> values;
  // Fractions 0…1 of the duration, one per value, ascending; evenly spread when empty or
  // of the wrong length. Before the first key time the first value shows.
  std::vector<double> keyTimes;
  // When set, the point along it at the eased fraction (by length) replaces `values`.
  std::optional<Path> path;
  // Discrete: each value holds from its key time until the next one. Images never blend.
  CalculationMode calculationMode = CalculationMode::Linear;

  std::vector<std::string> keyPaths() const override { return {keyPath}; }

 protected:
  void presentAt(double fraction, ValueMap& values, const ModelReader& model) const override;
};

// Children run on the group's time: each starts at its own begin time after the group's start
// and is cut off at the group's end. The group's timing function warps the time its children see.
class AnimationGroup : public LayerAnimation {
 public:
  std::vector<std::shared_ptr<LayerAnimation>> animations;

  std::vector<std::string> keyPaths() const override;

 protected:
  void presentAt(double fraction, ValueMap& values, const ModelReader& model) const override;
};

// ---- View animation blocks ---------------------------------------------------------------------

// A block: every animatable value that `changes` sets on any view (frame, center, bounds, alpha,
// transform, background colour, a scroll view's content offset and inset) changes its model value
// at once and is animated from the value presented until then. The completion runs once, after
// the last of them has stopped: at commit + delay + duration with finished = true, or with
// finished = false once any was removed early (replaced by a later animation of the same value,
// its view taken out of the tree). A block that changes nothing completes on the next turn of
// the loop with finished = true. A duration <= 0 sets the values without animating.
struct AnimationParams {
  std::string name;  // for the log and did-stop callbacks; may be empty
  double duration = 0.2;
  double delay = 0;
  AnimationCurve curve = AnimationCurve::EaseInOut;
  std::function<void(bool finished)> completion;
};

void animate(const AnimationParams& params, const std::function<void()>& changes);
void animate(double duration, const std::function<void()>& changes, std::function<void(bool finished)> completion = {});

// Runs `changes` with no block open: values set inside do not animate even within an outer block.
void performWithoutAnimation(const std::function<void()>& changes);

// Whether a block is collecting changes now (setters use it).
bool isInsideAnimationBlock();

// ---- The log ---------------------------------------------------------------------------------

// Every block and layer animation started, oldest first, for tests and diagnostics.
struct AnimationLogEntry {
  std::string name;  // a block's name, or a layer animation's key
  bool isBlock = false;
  double duration = 0;
  double delay = 0;
  std::string curve;                     // curveName() of a block; "" for layer animations
  std::vector<std::string> keyPaths;     // in the order first set
  std::vector<std::string> viewClasses;  // className() of each view touched, in the same order
};

class AnimationLog {
 public:
  static AnimationLog& shared();
  const std::vector<AnimationLogEntry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }
  void add(AnimationLogEntry entry);

 private:
  static constexpr std::size_t kMaxEntries = 1000;  // the oldest are dropped beyond this
  std::vector<AnimationLogEntry> entries_;
};

}  // namespace platform::ui
