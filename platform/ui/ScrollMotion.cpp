/*
 * Computes where a moving offset is at a given time from its start, target, duration and curve,
 * keeping no state between calls. A deceleration takes its duration from the distance, which in
 * turn can come from the release velocity.
 */
#include "platform/ui/ScrollMotion.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/ui/Animation.h"

namespace platform::ui {

namespace {
constexpr double kShortestDecaySeconds = 0.2;
constexpr double kLongestDecaySeconds = 3.0;
}  // namespace

Point ScrollMotion::offsetAt(TimePoint now) const {
  const double elapsed = std::chrono::duration<double>(now - start).count();
  if (durationSeconds <= 0 || elapsed >= durationSeconds) return to;
  const double x = std::max(0.0, elapsed / durationSeconds);
  double f = x;
  switch (curve) {
    case Curve::EaseInOut:
      f = TimingFunction::easeInEaseOut()(x);
      break;
    case Curve::EaseOut:
      f = TimingFunction::easeOut()(x);
      break;
    case Curve::Decay:
      // The divisor stretches the exponential to reach exactly 1 at the end. Over 3 seconds it
      // would otherwise stop at about 0.9975, leaving a jump of 2.5 points in a 1000-point move.
      f = (1 - std::exp(-kDecayPerSecond * elapsed)) / (1 - std::exp(-kDecayPerSecond * durationSeconds));
      break;
  }
  return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
}

bool ScrollMotion::isFinishedAt(TimePoint now) const {
  return std::chrono::duration<double>(now - start).count() >= durationSeconds;
}

ScrollMotion ScrollMotion::decay(Point from, Point to, TimePoint now) {
  const double distance = std::hypot(to.x - from.x, to.y - from.y);
  // 100 points take ln(200) / 2.002, about 2.65 seconds; beyond roughly 203 points the upper limit
  // applies.
  double seconds = distance > kSettledDistance ? std::log(distance / kSettledDistance) / kDecayPerSecond : 0;
  seconds = std::clamp(seconds, kShortestDecaySeconds, kLongestDecaySeconds);
  return ScrollMotion{Kind::Deceleration, Curve::Decay, from, to, now, seconds};
}

Point ScrollMotion::decayDistance(Point velocity) {
  return {velocity.x / kDecayPerSecond, velocity.y / kDecayPerSecond};
}

}  // namespace platform::ui
