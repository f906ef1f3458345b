// The lottery's prize board at its fastest step (0.12 s): one frame is a step of the draw's
// schedule on the virtual clock (the check, the cursor moved to the next cell, the tick started,
// the light chaser turning) and the board drawn at 2 pixels per point with its 13 cells, 28
// lights, labels and the cursor. The goal is a frame within 16 ms on one core (`taskset -c 0`);
// the median of the repetitions is the figure to state.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "BenchTempDir.h"
#include "activities/lottery/DrawPrizeView.h"
#include "activities/lottery/LuckyDrawManager.h"
#include "platform/AppFolders.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"

namespace ui = platform::ui;

namespace {

constexpr double kFastestStep = 0.12;

// A board of the package's cells for a logged-in user with eggs, in a window; its draw never
// gets a reply (no manager), so the cursor keeps its fastest speed for 37 steps.
std::shared_ptr<DrawPrizeView> startedBoard(const std::shared_ptr<ui::Window>& window) {
  auto board = DrawPrizeView::loadFromLayout(nullptr);
  board->setLotteryPrizeInfoArray(LuckyDrawManager::packagePrizeList());
  board->setUserLoginState(true);
  board->placePrize();
  board->initLightData();
  board->setUserEggsNumber("50");
  window->addSubview(board);
  board->startAnimate();
  return board;
}

void BM_PrizeBoardFastStepFrame(benchmark::State& state) {
  const std::filesystem::path dir = benchsupport::MakeTempDir("prize-board-bench");
  platform::AppFolders::setSandboxRoot(dir);
  platform::TestMainLoop loop;
  auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 320});
  window->makeKeyAndVisible();
  auto board = startedBoard(window);
  // Into the steady fast stretch: past the four steps of the start.
  loop.advance(platform::seconds(0.8));
  for (auto _ : state) {
    if (board->run().stepTime() > kFastestStep + 0.001) {
      state.PauseTiming();
      board->removeFromSuperview();
      board = startedBoard(window);
      loop.advance(platform::seconds(0.8));
      state.ResumeTiming();
    }
    loop.advance(platform::seconds(kFastestStep));
    benchmark::DoNotOptimize(ui::renderView(*board, 2));
  }
  board->removeFromSuperview();
  board.reset();
  window.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrizeBoardFastStepFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
