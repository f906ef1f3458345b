// Laying out and hit testing a tree of 2,000 views: what one tap costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/TestMainLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;

namespace {

// 40 rows of 7 cells, each cell with 6 leaves (one of them a control): 40 + 280 + 1680 = 2,000
// views under the window, every one with an autoresizing mask, as a long list screen would be.
struct Tree {
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 568});
  std::shared_ptr<ui::View> content = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  int views = 0;

  Tree() {
    ui::Application::shared().reset();
    window->makeKeyAndVisible();
    content->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    window->addSubview(content);
    constexpr int kRows = 40, kCells = 7, kLeaves = 6;
    const double rowHeight = 568.0 / kRows;
    const double cellWidth = 320.0 / kCells;
    for (int r = 0; r < kRows; ++r) {
      auto row = std::make_shared<ui::View>(ui::Rect{0, r * rowHeight, 320, rowHeight});
      row->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleBottomMargin);
      content->addSubview(row);
      ++views;
      for (int c = 0; c < kCells; ++c) {
        auto cell = std::make_shared<ui::View>(ui::Rect{c * cellWidth, 0, cellWidth, rowHeight});
        cell->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleLeftMargin |
                                  ui::AutoresizingFlexibleRightMargin);
        row->addSubview(cell);
        ++views;
        for (int l = 0; l < kLeaves; ++l) {
          std::shared_ptr<ui::View> leaf =
              l == kLeaves - 1 ? std::make_shared<ui::Control>() : std::make_shared<ui::View>();
          leaf->setFrame({l * cellWidth / kLeaves, 1, cellWidth / kLeaves - 1, rowHeight - 2});
          leaf->setAutoresizingMask(ui::AutoresizingFlexibleAll);
          if (l == 2) leaf->setHidden(true);  // skipped by hit testing
          cell->addSubview(leaf);
          ++views;
        }
      }
    }
  }
  ~Tree() { ui::Application::shared().reset(); }
};

std::vector<ui::Point> tapPoints() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(0, 320), y(0, 568);
  std::vector<ui::Point> points(256);
  for (auto& p : points) p = {x(rng), y(rng)};
  return points;
}

// The hit test alone: one tap's search from the window down.
void BM_HitTest2000(benchmark::State& state) {
  Tree tree;
  const auto points = tapPoints();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.window->hitTest(points[i++ % points.size()]));
  }
  state.counters["views"] = tree.views;
}
BENCHMARK(BM_HitTest2000);

// A whole tap: hit test, recognizer collection, touch down and up delivered (controls track
// their touches and send their events).
void BM_TapDelivery2000(benchmark::State& state) {
  platform::TestMainLoop loop;
  Tree tree;
  const auto points = tapPoints();
  auto& input = ui::TouchInput::shared();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto p = points[i++ % points.size()];
    const auto id = input.touchDown(p);
    input.touchUp(id, p);
  }
  input.reset();
}
BENCHMARK(BM_TapDelivery2000);

// The screen changes size (every autoresizing mask applies, every view asks for layout), is laid
// out, then tapped once.
void BM_LayoutThenHitTest2000(benchmark::State& state) {
  Tree tree;
  const auto points = tapPoints();
  std::size_t i = 0;
  bool tall = false;
  for (auto _ : state) {
    tall = !tall;
    tree.content->setFrame({0, 0, 320, tall ? 480.0 : 568.0});
    tree.window->layoutIfNeeded();
    benchmark::DoNotOptimize(tree.window->hitTest(points[i++ % points.size()]));
  }
}
BENCHMARK(BM_LayoutThenHitTest2000);

}  // namespace
