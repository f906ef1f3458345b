#pragma once

#include <memory>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

class ScrollView;

// A user's drag of a scroll view's content, steered by offsets, for tests: begin, move the
// content along offsets in time (the clock advances before each step, so every step is one
// didScroll at its own time), release with a velocity, then let the deceleration run. The
// scroll view sees what its pan recognizer would make of such a finger (rubber band aside:
// the offsets given are the offsets reported). For a finger path through the touch layer use
// TouchSimulator::pan instead. Main thread, virtual clock.
class ScrollDragSimulator {
 public:
  explicit ScrollDragSimulator(std::shared_ptr<ScrollView> view) : view_(std::move(view)) {}

  // The finger goes down and starts to move (willBeginDragging).
  void begin();
  // Moves the content to `offset` in `steps` equal steps spread over `duration`.
  void moveTo(Point offset, Duration duration, int steps = 10);
  // Through each offset in turn, spread evenly over `duration`.
  void moveAlong(const std::vector<Point>& offsets, Duration duration);
  // The finger lifts; `contentVelocity` in points per second, positive where the offset grows.
  void release(Point contentVelocity = {});
  // Advances the clock until the content rests (no deceleration or animation left), at most
  // `limit`; answers whether it came to rest.
  bool settle(Duration limit = std::chrono::seconds(5));

  // begin, moveAlong(offsets, duration), release(velocity), settle().
  static bool drag(const std::shared_ptr<ScrollView>& view, const std::vector<Point>& offsets, Duration duration,
                   Point contentVelocity = {});

 private:
  std::shared_ptr<ScrollView> view_;
};

}  // namespace platform::ui
