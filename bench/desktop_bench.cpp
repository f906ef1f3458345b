// The desktop window and the WebKitGTK engine, on a display (scripts/bench.sh starts Xvfb when
// there is none):
// - IdleWindow: the share of a core the client's process uses while its window shows a still
//   screen and the run loop waits in GLib (process CPU time over wall time, all threads);
//   IdleWindowWithPage adds a loaded web view (the web process's own CPU is not counted);
// - ScriptRoundTrip: a synchronous evaluate through the kit's web view (run loop held, GLib
//   pumped until WebKit answers), ScriptCallByValue the same with an argument passed as a value,
//   beside BareAsyncScript: WebKit's own asynchronous call and a plain GLib loop until its reply;
// - RoomWithGiftsWindow: the window's real frames while the room shows a super gift's GIF and a
//   9999 puzzle over its video (the process's CPU time per frame drawn, and the frames a second).
#include <benchmark/benchmark.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "GiftRoomScene.h"
#include "platform/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/desktop/Desktop.h"
#include "platform/ui/desktop/DesktopWindow.h"
#include "platform/ui/desktop/GlibLoop.h"
#include "platform/ui/desktop/WebKitWebEngine.h"

namespace ui = platform::ui;
namespace desktop = platform::ui::desktop;
using Clock = std::chrono::steady_clock;

namespace {

// Each idle measurement: this long (shorter with KUV_BENCH_SHORT).
double idleSeconds() { return std::getenv("KUV_BENCH_SHORT") ? 0.5 : 3.0; }

double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Desktop {
  bool ok = false;
  std::unique_ptr<desktop::GlibLoop> glib;
  std::shared_ptr<ui::Window> window;
  std::unique_ptr<desktop::DesktopWindow> shown;
  std::shared_ptr<ui::WebView> page;  // null until a benchmark asks for it

  Desktop() {
    ok = desktop::startDesktop();
    if (!ok) return;
    platform::RunLoop::main().bindCurrentThread(platform::ClockMode::Real);
    glib = std::make_unique<desktop::GlibLoop>();
    window = std::make_shared<ui::Window>();
    window->setBackgroundColor(ui::Color::white());
    auto title = std::make_shared<ui::Label>(ui::Rect{20, 40, 280, 30});
    title->setText("直播间 空闲的窗口");
    window->addSubview(title);
    auto button = std::make_shared<ui::Button>(ui::Rect{100, 480, 120, 44});
    button->setBackgroundColor(ui::Color{0.2, 0.4, 1, 1});
    button->setTitle("进入", 0);
    window->addSubview(button);
    window->makeKeyAndVisible();
    shown = std::make_unique<desktop::DesktopWindow>(*glib, desktop::DesktopWindow::Options{2, "bench", {}});
    shown->show();
    settle();
  }

  // Runs the run loop as the app does (run() until stop()) for `seconds`.
  void runFor(double seconds) {
    auto& loop = platform::RunLoop::main();
    loop.reset();
    loop.bindCurrentThread(platform::ClockMode::Real);
    loop.performAfterDelay(this, "stop", platform::seconds(seconds), [&loop] { loop.stop(); });
    loop.run();
  }

  void settle() {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (shown->drawnFrames() == 0 && Clock::now() < deadline) runFor(0.05);
    runFor(0.3);
  }

  ui::WebView& loadedPage() {
    if (!page) {
      struct Finish : ui::WebViewDelegate {
        bool done = false;
        void webViewDidFinishLoad(ui::WebView&) override { done = true; }
      };
      auto finish = std::make_shared<Finish>();
      page = std::make_shared<ui::WebView>(desktop::WebKitWebEngine::make(), ui::Rect{0, 100, 320, 360});
      page->setDelegate(finish);
      window->addSubview(page);
      page->loadHTMLString("<html><body><p>公屏</p><script>function checkLoaded(){return true;}</script></body></html>",
                           "http://kuv.test/");
      const auto deadline = Clock::now() + std::chrono::seconds(60);
      while (!finish->done && Clock::now() < deadline) runFor(0.05);
      runFor(0.5);
    }
    return *page;
  }
};

// The shared desktop, or null (the benchmark marked skipped) without a display.
Desktop* desktopOrSkip(benchmark::State& state) {
  static Desktop d;
  if (d.ok) return &d;
  state.SkipWithError("no display");
  return nullptr;
}

void measureIdle(benchmark::State& state, bool withPage) {
  Desktop* desktop = desktopOrSkip(state);
  if (!desktop) return;
  Desktop& d = *desktop;
  if (withPage) d.loadedPage();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double cpu0 = processCpuSeconds();
    const auto t0 = Clock::now();
    d.runFor(idleSeconds());
    const double w = std::chrono::duration<double>(Clock::now() - t0).count();
    const double c = processCpuSeconds() - cpu0;
    state.SetIterationTime(w);
    cpu += c;
    wall += w;
  }
  state.counters["core_share_pct"] = wall > 0 ? 100 * cpu / wall : 0;
  state.counters["frames"] = d.shown->drawnFrames();
}

void IdleWindow(benchmark::State& state) { measureIdle(state, false); }
void IdleWindowWithPage(benchmark::State& state) { measureIdle(state, true); }

void ScriptRoundTrip(benchmark::State& state) {
  Desktop* desktop = desktopOrSkip(state);
  if (!desktop) return;
  Desktop& d = *desktop;
  auto& page = d.loadedPage();
  for (auto _ : state)
    benchmark::DoNotOptimize(page.stringByEvaluatingJavaScriptFromString("javascript:checkLoaded()"));
}

void ScriptCallByValue(benchmark::State& state) {
  Desktop* desktop = desktopOrSkip(state);
  if (!desktop) return;
  Desktop& d = *desktop;
  auto& page = d.loadedPage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(page.callScriptFunction("return text.length;", {{"text", std::string("大家好")}}));
  }
}

void BareAsyncScript(benchmark::State& state) {
  Desktop* desktop = desktopOrSkip(state);
  if (!desktop) return;
  Desktop& d = *desktop;
  auto* view = WEBKIT_WEB_VIEW(static_cast<desktop::WebKitWebEngine&>(d.loadedPage().engine()).widget());
  for (auto _ : state) {
    bool done = false;
    webkit_web_view_evaluate_javascript(
        view, "checkLoaded()", -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
          if (value) g_object_unref(value);
          *static_cast<bool*>(data) = true;
        },
        &done);
    while (!done) g_main_context_iteration(nullptr, TRUE);
  }
}

void RoomWithGiftsWindow(benchmark::State& state) {
  Desktop* desktop = desktopOrSkip(state);
  if (!desktop) return;
  Desktop& d = *desktop;
  auto room = benchsupport::roomLayout();
  d.window->addSubview(room);
  benchsupport::GiftRoomScene scene(int(state.range(0)), room);
  scene.play();
  d.runFor(0.4);  // both on screen: the GIF in the middle, stars lit
  double cpu = 0, wall = 0;
  int frames = 0;
  for (auto _ : state) {
    const int frames0 = d.shown->drawnFrames();
    const double cpu0 = processCpuSeconds();
    const auto t0 = Clock::now();
    // Short steps, so that gifts that ended start again.
    for (int i = 0; i < 10; ++i) {
      scene.play();
      d.runFor(idleSeconds() / 10);
    }
    const double w = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(w);
    cpu += processCpuSeconds() - cpu0;
    wall += w;
    frames += d.shown->drawnFrames() - frames0;
  }
  room->removeFromSuperview();
  d.runFor(0.3);
  state.counters["frames_per_s"] = wall > 0 ? frames / wall : 0;
  state.counters["cpu_ms_per_frame"] = frames > 0 ? 1000 * cpu / frames : 0;
  state.counters["core_share_pct"] = wall > 0 ? 100 * cpu / wall : 0;
}

}  // namespace

BENCHMARK(IdleWindow)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(IdleWindowWithPage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScriptCallByValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareAsyncScript)->Unit(benchmark::kMicrosecond);
// gifts: 3 the GIF and the puzzle, 0 the room without them.
BENCHMARK(RoomWithGiftsWindow)
    ->Arg(3)
    ->Arg(0)
    ->ArgNames({"gifts"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
