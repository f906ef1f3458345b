/*
 * Plays taps, pans, swipes and presses by feeding TouchInput and advancing the main run loop
 * between the steps. Each gesture is one touchDown, any moves and a touchUp under the same id, and
 * stops early if there is no window to receive it.
 */
#include "platform/ui/TouchSimulator.h"

#include "platform/RunLoop.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

void TouchSimulator::tap(Point point, int count, const std::shared_ptr<Window>& window) {
  auto& input = TouchInput::shared();
  for (int i = 0; i < count; ++i) {
    // For the taps to add up to a multi-tap, this gap has to stay within the interval TouchInput
    // allows between a lift and the next press.
    if (i > 0) RunLoop::main().advance(kTapGap);
    const auto id = input.touchDown(point, window);
    if (id < 0) return;
    RunLoop::main().advance(kTapHold);
    input.touchUp(id, point);
  }
  RunLoop::main().advance(kTapHold);
}

bool TouchSimulator::tapView(const std::shared_ptr<View>& view, int count) {
  if (!view) return false;
  auto window = view->window();
  if (!window) return false;
  const Rect b = view->bounds();
  // The tap goes through normal hit testing at the view's center, so a view lying on top receives
  // it instead. True means the tap was sent, not that this view got it.
  tap(view->convertPointTo(b.center(), window.get()), count, window);
  return true;
}

void TouchSimulator::pan(const std::vector<Point>& path, Duration duration, const std::shared_ptr<Window>& window) {
  // A path needs a start and at least one move; this also keeps the division below from dividing
  // by zero.
  if (path.size() < 2) return;
  auto& input = TouchInput::shared();
  const auto id = input.touchDown(path.front(), window);
  if (id < 0) return;
  // Five points over 200 ms make four moves, 50 ms apart.
  const Duration step = duration / std::int64_t(path.size() - 1);
  for (std::size_t i = 1; i < path.size(); ++i) {
    RunLoop::main().advance(step);
    input.touchMove(id, path[i]);
  }
  input.touchUp(id, path.back());
  RunLoop::main().runUntilIdle();
}

void TouchSimulator::swipe(Point from, Point to, Duration duration, int steps, const std::shared_ptr<Window>& window) {
  // At least one step avoids dividing by zero and gives pan the two points it needs. With 4 steps
  // from x = 0 to x = 100 the path is 0, 25, 50, 75, 100.
  if (steps < 1) steps = 1;
  std::vector<Point> path;
  for (int i = 0; i <= steps; ++i) {
    const double f = double(i) / steps;
    path.push_back({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  pan(path, duration, window);
}

void TouchSimulator::press(Point point, Duration hold, const std::shared_ptr<Window>& window) {
  auto& input = TouchInput::shared();
  const auto id = input.touchDown(point, window);
  if (id < 0) return;
  // The finger stays down while the run loop advances, so timers due within the hold can fire
  // before the lift.
  RunLoop::main().advance(hold);
  input.touchUp(id, point);
  RunLoop::main().runUntilIdle();
}

}  // namespace platform::ui
