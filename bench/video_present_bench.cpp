// One 640x480 picture presented by a video view's renderers: the GLES2 renderer on a
// surfaceless EGL context (upload, draw, read back), the software reference renderer, and a
// bare sws_scale to RGBA of the same planes as the floor.
#include <benchmark/benchmark.h>

#include <vector>

#include "media/CQVDataBuf.h"
#include "media/QVMovieFrame.h"
#include "media/QVMovieRenderer_YUV.h"
#include "media/QVRef.h"
#include "media/SoftwareYuvRenderer.h"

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

void Present(benchmark::State& state, QVMovieRenderer& renderer) {
  auto frame = Picture();
  if (!renderer.SetupConfigurations(kWidth, kHeight)) {
    state.SkipWithError("the renderer does not configure");
    return;
  }
  RgbaPicture picture;
  for (auto _ : state) {
    renderer.RenderFrame(frame.get(), 0, 0);
    renderer.Present(picture);
    benchmark::DoNotOptimize(picture.bytes.data());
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
BENCHMARK(BM_GlesPresent)->Unit(benchmark::kMillisecond);

void BM_SoftwarePresent(benchmark::State& state) {
  SoftwareYuvRenderer software;
  Present(state, software);
}
BENCHMARK(BM_SoftwarePresent)->Unit(benchmark::kMillisecond);

void BM_SwsScaleToRgba(benchmark::State& state) {
  auto frame = Picture();
  SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUVJ420P, kWidth, kHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                                   nullptr, nullptr, nullptr);
  std::vector<uint8_t> out(kWidth * kHeight * 4);
  const uint8_t* src[3] = {frame->luma->GetBuffer(), frame->chromaB->GetBuffer(), frame->chromaR->GetBuffer()};
  const int srcStride[3] = {kWidth, kWidth / 2, kWidth / 2};
  uint8_t* dst[1] = {out.data()};
  const int dstStride[1] = {kWidth * 4};
  for (auto _ : state) {
    sws_scale(sws, src, srcStride, 0, kHeight, dst, dstStride);
    benchmark::DoNotOptimize(out.data());
  }
  sws_freeContext(sws);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwsScaleToRgba)->Unit(benchmark::kMillisecond);

}  // namespace
