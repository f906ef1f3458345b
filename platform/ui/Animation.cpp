/*
 * Turns a time into animated values. LayerAnimation::present maps the layer's local time to a
 * fraction of one cycle, passes it through the timing function and hands it to presentAt, which
 * writes a value for each key path into a shared map. Animations applied in turn to the same map
 * build on each other, since a missing end value is read from the map before the model. A group
 * passes its own time to its children through the same present call. The log at the end keeps a
 * limited number of recent entries.
 */
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::ui {

// ---- Timing ------------------------------------------------------------------------------------

namespace {

double bezier(double p1, double p2, double s) {
  // B(s) with end points 0 and 1.
  const double u = 1 - s;
  return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

// The derivative of bezier() by s, which the Newton steps divide by.
double bezierSlope(double p1, double p2, double s) {
  const double u = 1 - s;
  return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

}  // namespace

// The curve gives x and y as functions of s, so the s that belongs to x is found first and y is
// read there. Outside 0 to 1 the result is held at the ends.
double TimingFunction::operator()(double x) const {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // Control points on the diagonal: the identity, exactly (key times must land on their values).
  if (c1x == c1y && c2x == c2y) return x;
  // Find s with bezier_x(s) = x: Newton steps, falling back to bisection.
  double s = x;
  for (int i = 0; i < 8; ++i) {
    const double err = bezier(c1x, c2x, s) - x;
    if (std::fabs(err) < 1e-9) return bezier(c1y, c2y, s);
    const double slope = bezierSlope(c1x, c2x, s);
    // On a nearly flat stretch the division would throw s far away, so bisection takes over.
    if (std::fabs(slope) < 1e-9) break;
    s -= err / slope;
  }
  double lo = 0, hi = 1;
  s = x;
  // Halves the range around the answer on each pass. This relies on the curve's x growing with s,
  // as it does when both control points have x between 0 and 1.
  for (int i = 0; i < 60; ++i) {
    const double v = bezier(c1x, c2x, s);
    if (std::fabs(v - x) < 1e-12) break;
    (v < x ? lo : hi) = s;
    s = (lo + hi) / 2;
  }
  return bezier(c1y, c2y, s);
}

TimingFunction timingFor(AnimationCurve curve) {
  switch (curve) {
    case AnimationCurve::EaseIn:
      return TimingFunction::easeIn();
    case AnimationCurve::EaseOut:
      return TimingFunction::easeOut();
    case AnimationCurve::Linear:
      return TimingFunction::linear();
    case AnimationCurve::EaseInOut:
      break;
  }
  // Reached for EaseInOut and for a value outside the enum.
  return TimingFunction::easeInEaseOut();
}

const char* curveName(AnimationCurve curve) {
  switch (curve) {
    case AnimationCurve::EaseIn:
      return "easeIn";
    case AnimationCurve::EaseOut:
      return "easeOut";
    case AnimationCurve::Linear:
      return "linear";
    case AnimationCurve::EaseInOut:
      break;
  }
  return "easeInOut";
}

// ---- Interpolation -----------------------------------------------------------------------------

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

struct Decomposed {
  double tx, ty, angle, sx, sy;
};

// Splits a matrix into scale, then rotation, then translation. The sign of the determinant goes
// into sy, so a mirror image keeps a positive sx: a horizontal flip (a = -1, d = 1) reads as a
// half turn with sy = -1.
Decomposed decompose(const AffineTransform& m) {
  const double sx = std::hypot(m.a, m.b);
  const double det = m.a * m.d - m.b * m.c;
  const double angle = sx > 0 ? std::atan2(m.b, m.a) : 0;
  return {m.tx, m.ty, angle, sx, sx > 0 ? det / sx : std::hypot(m.c, m.d)};
}

AffineTransform interpolateTransform(const AffineTransform& from, const AffineTransform& to, double t) {
  // Each part is blended by itself, so a turning view keeps its size on the way. From 170 to -170
  // degrees the difference is -340; one full turn added makes it 20, and halfway stands at 180.
  const Decomposed a = decompose(from), b = decompose(to);
  // Turn the short way round, as a quarter turn from any angle should.
  double delta = b.angle - a.angle;
  while (delta > std::numbers::pi) delta -= 2 * std::numbers::pi;
  while (delta < -std::numbers::pi) delta += 2 * std::numbers::pi;
  // The same order that decompose assumes; another order would let the scale or the rotation act
  // on the translation.
  return AffineTransform::scale(lerp(a.sx, b.sx, t), lerp(a.sy, b.sy, t))
      .concat(AffineTransform::rotation(a.angle + delta * t))
      .concat(AffineTransform::translation(lerp(a.tx, b.tx, t), lerp(a.ty, b.ty, t)));
}

// Visitor for a pair of values. Two of the same kind pick their own overload; a mixed pair falls
// to the template, which switches instead of blending.
struct Lerp {
  double t;
  AnimatableValue operator()(double a, double b) const { return lerp(a, b, t); }
  AnimatableValue operator()(Point a, Point b) const { return Point{lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
  AnimatableValue operator()(Size a, Size b) const {
    return Size{lerp(a.width, b.width, t), lerp(a.height, b.height, t)};
  }
  AnimatableValue operator()(const Rect& a, const Rect& b) const {
    return Rect{lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t),
                lerp(a.height(), b.height(), t)};
  }
  AnimatableValue operator()(const AffineTransform& a, const AffineTransform& b) const {
    return interpolateTransform(a, b, t);
  }
  AnimatableValue operator()(const Color& a, const Color& b) const {
    return Color{lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
  }
  AnimatableValue operator()(const EdgeInsets& a, const EdgeInsets& b) const {
    return EdgeInsets{lerp(a.top, b.top, t), lerp(a.left, b.left, t), lerp(a.bottom, b.bottom, t),
                      lerp(a.right, b.right, t)};
  }
  AnimatableValue operator()(const ImageRef& a, const ImageRef& b) const { return t >= 1 ? b : a; }
  template <class A, class B>
  AnimatableValue operator()(const A& a, const B& b) const {
    if (t >= 1) return b;
    return a;
  }
};

}  // namespace

AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double t) {
  // Below 0 the start value is held, but above 1 numbers run on past the end: from 0 to 10 at 1.2
  // gives 12.
  if (t <= 0) return from;
  return std::visit(Lerp{t}, from, to);
}

// ---- Layer animations --------------------------------------------------------------------------

namespace {

const AnimatableValue* findValue(const LayerAnimation::ValueMap& values, const std::string& key) {
  for (auto it = values.rbegin(); it != values.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

// Replaces an existing entry in place, so a later animation of the same key overrides the earlier
// result instead of adding a second entry.
void putValue(LayerAnimation::ValueMap& values, const std::string& key, AnimatableValue value) {
  for (auto& [k, v] : values) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  values.emplace_back(key, std::move(value));
}

// What the animation sits on: the result of an earlier one if there is one, else the model's
// value, or nothing without a reader.
std::optional<AnimatableValue> underlying(const LayerAnimation::ValueMap& values, const std::string& key,
                                          const LayerAnimation::ModelReader& model) {
  if (const AnimatableValue* v = findValue(values, key)) return *v;
  return model ? model(key) : std::nullopt;
}

}  // namespace

// A repeat count of zero or less means one cycle, and reversing doubles the time: 0.5 seconds
// repeated twice with reversal lasts 2.
double LayerAnimation::activeDuration() const {
  const double cycles = repeatCount > 0 ? repeatCount : 1;
  if (std::isinf(cycles)) return INFINITY;
  return effectiveDuration() * cycles * (autoreverses ? 2 : 1);
}

// Active from beginTime up to, but not including, the end. Outside that span only a matching fill
// mode gives a value; otherwise the map is left untouched and the answer is false.
bool LayerAnimation::present(double localTime, ValueMap& values, const ModelReader& model) const {
  const double t = localTime - beginTime;
  const double d = effectiveDuration();
  const double active = activeDuration();
  const bool fillsBackwards = fillMode == FillMode::Backwards || fillMode == FillMode::Both;
  const bool fillsForwards = fillMode == FillMode::Forwards || fillMode == FillMode::Both;
  double fraction;
  if (t < 0) {
    if (!fillsBackwards) return false;
    fraction = 0;
  } else if (t >= active) {
    if (!fillsForwards) return false;
    // Where the last cycle ended: the start when it ran backwards.
    const double cycles = active / d;
    // Forward and backward runs count separately here. Repeated 0.625 times with reversal, there
    // are 1.25 runs: the last is a backward one, a quarter done, so the fraction is 0.75.
    const double whole = std::floor(cycles);
    if (cycles > whole) {
      fraction = cycles - whole;
      if (autoreverses && (long long)whole % 2 == 1) fraction = 1 - fraction;
    } else {
      // A whole number of runs ends at the far value, unless reversal makes it an even number,
      // which ends back at the start.
      fraction = (autoreverses && (long long)whole % 2 == 0) ? 0 : 1;
    }
  } else {
    const double cycle = std::floor(t / d);
    fraction = (t - cycle * d) / d;
    // Odd runs go backwards: with runs of 0.5 seconds, 0.7 is in run 1 at 0.4, which becomes 0.6.
    if (autoreverses && (long long)cycle % 2 == 1) fraction = 1 - fraction;
  }
  // Timing is applied after the reversal, so the way back retraces the same curve.
  presentAt(timing(fraction), values, model);
  return true;
}

void BasicAnimation::presentAt(double fraction, ValueMap& values, const ModelReader& model) const {
  // The base stands in for a missing end, so an animation with just toValue starts from whatever
  // is underneath. If an end is still unknown, nothing is written.
  const auto base = underlying(values, keyPath, model);
  const std::optional<AnimatableValue> from = fromValue ? fromValue : base;
  const std::optional<AnimatableValue> to = toValue ? toValue : base;
  if (!from || !to) return;
  putValue(values, keyPath, interpolate(*from, *to, fraction));
}

void KeyframeAnimation::presentAt(double fraction, ValueMap& out, const ModelReader&) const {
  // A path takes precedence over the list of values.
  if (path) {
    putValue(out, keyPath, path->pointAtFraction(fraction));
    return;
  }
  const std::size_t n = values.size();
  if (n == 0) return;
  auto keyTime = [&](std::size_t i) {
    // Key times count only when there is one for each value; otherwise the values are spread
    // evenly, four of them at 0, 1/3, 2/3 and 1.
    if (keyTimes.size() == n) return keyTimes[i];
    return n == 1 ? 0.0 : double(i) / double(n - 1);
  };
  if (n == 1 || fraction <= keyTime(0)) {
    putValue(out, keyPath, values[0]);
    return;
  }
  if (fraction >= keyTime(n - 1)) {
    putValue(out, keyPath, values[n - 1]);
    return;
  }
  // Finds the segment that holds the fraction. The check above ensures it is below the last key
  // time, so i + 1 stays in range. With key times 0, 0.25 and 1, a fraction of 0.4 gives i = 1 and
  // u = 0.2.
  std::size_t i = 0;
  while (i + 1 < n && keyTime(i + 1) <= fraction) ++i;
  if (calculationMode == CalculationMode::Discrete) {
    putValue(out, keyPath, values[i]);
    return;
  }
  const double span = keyTime(i + 1) - keyTime(i);
  const double u = span > 0 ? (fraction - keyTime(i)) / span : 1;
  putValue(out, keyPath, interpolate(values[i], values[i + 1], u));
}

std::vector<std::string> AnimationGroup::keyPaths() const {
  std::vector<std::string> keys;
  for (const auto& child : animations) {
    if (!child) continue;
    for (auto& k : child->keyPaths()) {
      // Children may share a key path; it is listed once, where it is first met.
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(std::move(k));
    }
  }
  return keys;
}

void AnimationGroup::presentAt(double fraction, ValueMap& values, const ModelReader& model) const {
  // Children run on the group's time, already bent by the group's timing, and their beginTime
  // counts from the group's start. A quarter into a group of 2 seconds is 0.5, when a child with
  // beginTime 0.5 begins.
  const double groupTime = fraction * effectiveDuration();
  for (const auto& child : animations) {
    if (child) child->present(groupTime, values, model);
  }
}

// ---- The log -----------------------------------------------------------------------------------

AnimationLog& AnimationLog::shared() {
  static AnimationLog log;
  return log;
}

void AnimationLog::add(AnimationLogEntry entry) {
  // The oldest entry makes room, so the log does not outgrow kMaxEntries.
  if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin());
  entries_.push_back(std::move(entry));
}

}  // namespace platform::ui
