#pragma once

#include "platform/Clock.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

// One timed movement of a scroll view's content offset on the run loop's clock: an animated
// setContentOffset, the settling on a page, a bounce back, or a free deceleration. The offset
// at any time is computed from the clock, so ticks may come at any rate. A value type.
struct ScrollMotion {
  enum class Kind {
    Animation,     // asked for in code (setContentOffset animated)
    Deceleration,  // what follows a user's drag
  };
  enum class Curve {
    EaseInOut,  // code-driven moves
    EaseOut,    // settling on a page or back inside the content
    Decay,      // free deceleration: speed falls off exponentially, as a flicked list slows
  };

  // A flicked list loses about 0.2 % of its speed per millisecond (the phone's normal rate):
  // speed(t) = v0 · e^(−k t) with k = −ln(0.998) · 1000 per second.
  static constexpr double kDecayPerSecond = 2.002;
  // Moves shorter than this are not animated (points).
  static constexpr double kSettledDistance = 0.5;

  Kind kind = Kind::Animation;
  Curve curve = Curve::EaseInOut;
  Point from;
  Point to;
  TimePoint start{};
  double durationSeconds = 0;

  // The offset at `now` (`to` once the duration is over).
  Point offsetAt(TimePoint now) const;
  bool isFinishedAt(TimePoint now) const;

  // A free deceleration from `from` to `to`: lasts until less than kSettledDistance is left of
  // the exponential slow-down, between 0.2 and 3 seconds.
  static ScrollMotion decay(Point from, Point to, TimePoint now);
  // The distance a flick at `velocity` (points per second) travels before it stops.
  static Point decayDistance(Point velocity);
};

}  // namespace platform::ui
