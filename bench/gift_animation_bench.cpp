// The room screen drawing a frame while a super gift's GIF and a 9999 puzzle play over it: the
// room's own layout (its views, without the screen's behaviour), a picture in the video area as
// the playing video, and the gift animation player of the gifts subsystem, drawn at the app's
// scale 2 every 1/60 s of the virtual clock. The counters give the median and the slowest frame
// (run it pinned to one core: taskset -c 2 build/default/bench/gift_animation_bench).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "GiftRoomScene.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Renderer.h"

namespace ui = platform::ui;

namespace {

void BM_RoomFrameWithGifAndPuzzle(benchmark::State& state) {
  platform::TestMainLoop loop;
  benchsupport::GiftRoomScene scene(int(state.range(0)));
  scene.play();
  loop.advance(platform::seconds(0.4));  // both on screen: the GIF in the middle, stars lit
  std::vector<double> frameMs;
  for (auto _ : state) {
    loop.advance(platform::seconds(1.0 / 60));
    scene.play();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ui::renderView(scene.room(), 2));
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(frameMs.begin(), frameMs.end());
  if (!frameMs.empty()) {
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["p95_ms"] = frameMs[frameMs.size() * 95 / 100];
    state.counters["max_ms"] = frameMs.back();
  }
}
// gifts: 3 both, 1 the GIF alone, 2 the puzzle alone, 0 the room without them.
BENCHMARK(BM_RoomFrameWithGifAndPuzzle)
    ->Arg(3)
    ->Arg(1)
    ->Arg(2)
    ->Arg(0)
    ->ArgNames({"gifts"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
