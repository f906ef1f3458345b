/*
 * Drives a scroll view through a drag by calling its drag methods directly and advancing the main
 * run loop between them. begin() comes first, then the moves, then release(), and settle() runs
 * the clock until the view stops moving.
 */
#include "platform/ui/ScrollDragSimulator.h"

#include "platform/RunLoop.h"
#include "platform/ui/ScrollView.h"

namespace platform::ui {

void ScrollDragSimulator::begin() { view_->beginUserDrag(); }

void ScrollDragSimulator::moveTo(Point offset, Duration duration, int steps) {
  if (steps < 1) steps = 1;
  const Point from = view_->contentOffset();
  std::vector<Point> path;
  // Counts from 1 because the content already rests at `from`: 0 to 100 in 4 steps gives 25, 50,
  // 75, 100.
  for (int i = 1; i <= steps; ++i) {
    const double f = double(i) / steps;
    path.push_back({from.x + (offset.x - from.x) * f, from.y + (offset.y - from.y) * f});
  }
  moveAlong(path, duration);
}

void ScrollDragSimulator::moveAlong(const std::vector<Point>& offsets, Duration duration) {
  if (offsets.empty()) return;
  const Duration step = duration / static_cast<int>(offsets.size());
  for (const Point& p : offsets) {
    RunLoop::main().advance(step);
    view_->dragTo(p);
  }
}

void ScrollDragSimulator::release(Point contentVelocity) {
  // A finger moves against the offset, so a content velocity of (0, 300) is passed on as (0,
  // -300).
  view_->endUserDrag({-contentVelocity.x, -contentVelocity.y});
}

bool ScrollDragSimulator::settle(Duration limit) {
  if (!view_->isMoving()) return true;
  return RunLoop::main().advanceUntil([this] { return !view_->isMoving(); }, limit);
}

bool ScrollDragSimulator::drag(const std::shared_ptr<ScrollView>& view, const std::vector<Point>& offsets,
                               Duration duration, Point contentVelocity) {
  ScrollDragSimulator sim(view);
  sim.begin();
  sim.moveAlong(offsets, duration);
  sim.release(contentVelocity);
  return sim.settle();
}

}  // namespace platform::ui
