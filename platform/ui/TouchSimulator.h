#pragma once

#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

class View;
class Window;

// Finger input for tests and the headless job, timed on the main run loop's clock: every step
// moves the (virtual) clock with RunLoop::advance, so timers due meanwhile (a tap recognizer's
// wait for a second tap, a long press) fire in order. Points are in the window's coordinates;
// a null window is the key window. Main thread only.
class TouchSimulator {
 public:
  // How long a simulated finger stays down for a tap, and the pause between taps.
  static constexpr Duration kTapHold = std::chrono::milliseconds(50);
  static constexpr Duration kTapGap = std::chrono::milliseconds(100);

  // `count` taps at `point`, then kTapHold of quiet.
  static void tap(Point point, int count = 1, const std::shared_ptr<Window>& window = nullptr);
  // Taps the middle of `view` in its window; false (and nothing sent) when it is in none.
  static bool tapView(const std::shared_ptr<View>& view, int count = 1);
  // Down at the first point, moves through the others spread evenly over `duration`, up at
  // the last. Fewer than two points send nothing.
  static void pan(const std::vector<Point>& path, Duration duration, const std::shared_ptr<Window>& window = nullptr);
  // A straight quick drag from `from` to `to` in `steps` moves.
  static void swipe(Point from, Point to, Duration duration = std::chrono::milliseconds(150), int steps = 5,
                    const std::shared_ptr<Window>& window = nullptr);
  // Down at `point` for `hold`, then up.
  static void press(Point point, Duration hold, const std::shared_ptr<Window>& window = nullptr);
};

}  // namespace platform::ui
