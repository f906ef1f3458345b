// The room screen drawing a frame while a super gift's GIF and a 9999 puzzle play over it: the
// room's own layout (its views, without the screen's behaviour), a picture in the video area as
// the playing video, and the gift animation player of the gifts subsystem, drawn at the app's
// scale 2 every 1/60 s of the virtual clock. The counters give the median and the slowest frame
// (run it pinned to one core: taskset -c 2 build/default/bench/gift_animation_bench).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "BenchTempDir.h"
#include "gifts/animation/AnimationPlayQueue.h"
#include "peers/Pictures.h"
#include "peers/world/GiftArt.h"
#include "platform/Bundle.h"
#include "platform/TestMainLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Renderer.h"

namespace ui = platform::ui;

namespace {

// The room's layout without its outlets and actions (they belong to the screen class).
std::shared_ptr<ui::View> roomLayout() {
  const auto text = platform::Bundle::mainBundle().dataForResource("layouts/QVLiveRoomViewController", "json");
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568});
  root->setBackgroundColor(ui::Color::white());
  if (!text) return root;
  auto json = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
  const std::function<void(nlohmann::json&)> strip = [&](nlohmann::json& entry) {
    if (!entry.is_object()) return;
    entry.erase("outlet");
    entry.erase("actions");
    if (entry.contains("subviews")) {
      for (auto& sub : entry["subviews"]) strip(sub);
    }
  };
  for (auto& object : json["objects"]) strip(object);
  ui::LayoutOwner owner;
  owner.view = root;
  const auto loaded = ui::LayoutLoader::loadFromText("QVLiveRoomViewController", json.dump(), owner, {});
  (void)loaded;
  return root;
}

void BM_RoomFrameWithGifAndPuzzle(benchmark::State& state) {
  platform::TestMainLoop loop;
  const std::filesystem::path dir = benchsupport::MakeTempDir("gift-bench");
  const auto gifPath = dir / "201.gif";
  std::ofstream(gifPath, std::ios::binary) << peers::world::superGiftGif(201);
  const auto iconPath = dir / "101.png";
  std::ofstream(iconPath, std::ios::binary) << peers::world::giftIconPng(101);

  auto room = roomLayout();
  // The video area: the playing picture under the puzzle.
  auto video = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 240});
  const std::string jpeg = peers::jpegPicture(peers::PictureSpec{320, 240, 7});
  video->setImage(ui::Image::fromData(std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size())));
  room->insertSubviewAt(video, 0);

  const bool withGifts = state.range(0) != 0;
  std::shared_ptr<AnimationPlayQueue> queue;
  const auto play = [&] {
    if (!withGifts) return;
    queue = AnimationPlayQueue::make(video, room);
    PlayItem gif;
    gif.aType = 0;
    gif.aPath = gifPath.string();
    PlayItem puzzle;
    puzzle.aType = 1;
    puzzle.aPath = iconPath.string();
    puzzle.aCount = 9999;
    if (state.range(0) & 1) queue->addAnimationWithItem(gif);
    if (state.range(0) & 2) queue->addAnimationWithItem(puzzle);
    loop.advance(platform::seconds(0.4));  // both on screen: the GIF in the middle, stars lit
  };
  play();
  std::vector<double> frameMs;
  for (auto _ : state) {
    loop.advance(platform::seconds(1.0 / 60));
    if (queue && queue->isGifFinish() && queue->isPuzzleFinish()) play();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ui::renderView(*room, 2));
    frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(frameMs.begin(), frameMs.end());
  if (!frameMs.empty()) {
    state.counters["median_ms"] = frameMs[frameMs.size() / 2];
    state.counters["p95_ms"] = frameMs[frameMs.size() * 95 / 100];
    state.counters["max_ms"] = frameMs.back();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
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
