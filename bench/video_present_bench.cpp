// One 640x480 picture presented by a video view's renderers as the picture the window draws:
// the GLES2 renderer on a surfaceless EGL context (upload, draw, read back, copy into the
// picture), the software reference renderer, the swscale renderer that draws straight into the
// picture, and a bare sws_scale of the same planes to the same 32-bit picture as the floor; the
// last two also into the room's 320 x 240 views (half the size).
// CPU time is the whole process's (a GL driver in software draws on threads of its own).
#include <benchmark/benchmark.h>

#include <vector>

#include "media/CQVDataBuf.h"
#include "media/QVMovieFrame.h"
#include "media/QVMovieRenderer_YUV.h"
#include "media/QVRef.h"
#include "media/SoftwareYuvRenderer.h"
#include "media/SwsBgraRenderer.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

QVRef<QVVideoFrameYUV> Picture() {
  auto frame = QVRef<QVVideoFrameYUV>::Adopt(new QVVideoFrameYUV());
  frame->width = kWidth;
  frame->height = kHeight;
  std::vector<unsigned char> y(kWidth * kHeight), u(kWidth * kHeight / 4), v(kWidth * kHeight / 4);
  for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<unsigned char>(i * 7 % 251);
  for (size_t i = 0; i < u.size(); ++i) {
    u[i] = static_cast<unsigned char>(64 + i % 128);
    v[i] = static_cast<unsigned char>(200 - i % 150);
  }
  frame->luma = new CQVDataBuf(y.data(), static_cast<int>(y.size()));
  frame->chromaB = new CQVDataBuf(u.data(), static_cast<int>(u.size()));
  frame->chromaR = new CQVDataBuf(v.data(), static_cast<int>(v.size()));
  return frame;
}

// The drawable's size, the benchmark's argument: 640 x 480, or 320 for the room's video views' 320 x 240.
// Every benchmark here registers its argument: reading one that was never given is out of bounds.
int DrawnWidth(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
int DrawnHeight(const benchmark::State& state) { return DrawnWidth(state) * kHeight / kWidth; }

void Present(benchmark::State& state, QVMovieRenderer& renderer) {
  auto frame = Picture();
  if (!renderer.SetupConfigurations(DrawnWidth(state), DrawnHeight(state))) {
    state.SkipWithError("the renderer does not configure");
    return;
  }
  for (auto _ : state) {
    renderer.RenderFrame(frame.get(), 0, 0);
    auto picture = renderer.PresentImage();
    benchmark::DoNotOptimize(picture.get());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GlesPresent(benchmark::State& state) {
  std::string why;
  auto gles = QVMovieRenderer_YUV::Create(&why);
  if (!gles) {
    state.SkipWithError(("no GLES2: " + why).c_str());
    return;
  }
  Present(state, *gles);
}
BENCHMARK(BM_GlesPresent)->Arg(640)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SoftwarePresent(benchmark::State& state) {
  SoftwareYuvRenderer software;
  Present(state, software);
}
BENCHMARK(BM_SoftwarePresent)->Arg(640)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_SwsBgraPresent(benchmark::State& state) {
  SwsBgraRenderer sws;
  Present(state, sws);
}
BENCHMARK(BM_SwsBgraPresent)->Arg(640)->Arg(320)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The floor: the same conversion (and scaling, at 320) into a buffer made once.
void BM_SwsScaleToBgra(benchmark::State& state) {
  auto frame = Picture();
  const int width = DrawnWidth(state);
  const int height = DrawnHeight(state);
  SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_RGB32, SWS_BILINEAR,
                                   nullptr, nullptr, nullptr);
  const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
  sws_setColorspaceDetails(sws, bt601, 1, bt601, 1, 0, 1 << 16, 1 << 16);
  std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const uint8_t* src[3] = {frame->luma->GetBuffer(), frame->chromaB->GetBuffer(), frame->chromaR->GetBuffer()};
  const int srcStride[3] = {kWidth, kWidth / 2, kWidth / 2};
  uint8_t* dst[1] = {out.data()};
  const int dstStride[1] = {width * 4};
  for (auto _ : state) {
    sws_scale(sws, src, srcStride, 0, kHeight, dst, dstStride);
    benchmark::DoNotOptimize(out.data());
  }
  sws_freeContext(sws);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwsScaleToBgra)->Arg(640)->Arg(320)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
