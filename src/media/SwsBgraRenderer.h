#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/QVMovieFrame.h"
#include "media/QVMovieRenderer.h"
#include "media/QVRef.h"
#include "platform/graphics/Image.h"

struct SwsContext;

// Draws YUV 4:2:0 frames with swscale straight into the picture format the window draws
// (premultiplied 32-bit ARGB in native byte order, Cairo's; opaque), with the viewport and crop arithmetic of the other
// renderers: no GL context, no read-back, and the drawn pixels become the picture without a
// copy. The renderer where no GPU is present (a GL driver in software costs many times this).
// BT.601 full range, bilinear scaling; main thread only, like every renderer.
class SwsBgraRenderer : public QVMovieRenderer {
 public:
  SwsBgraRenderer() = default;
  ~SwsBgraRenderer() override;
  SwsBgraRenderer(const SwsBgraRenderer&) = delete;
  SwsBgraRenderer& operator=(const SwsBgraRenderer&) = delete;

  [[nodiscard]] bool IsConfiged() const override { return width_ > 0; }
  bool SetupConfigurations(int width, int height) override;
  void SetViewSize(int width, int height, bool aspectFit) override;
  void RenderFrame(const QVVideoFrame* frame, int extraHeight, int extraWidth) override;
  bool Present(RgbaPicture& out) override;
  platform::graphics::ImageRef PresentImage() override { return drawn_; }
  [[nodiscard]] std::string Name() const override { return "swscale"; }

 private:
  // The three planes of the part of a picture that is shown, as swscale reads them.
  struct Planes {
    const uint8_t* rows[3];
    int strides[3];
    int width, height;
  };
  struct Scale {
    int srcWidth = 0, srcHeight = 0, dstWidth = 0, dstHeight = 0;
    friend bool operator==(const Scale&, const Scale&) = default;
  };
  SwsContext* contextFor(const Scale& scale);
  // The planes at half their size in the renderer's own buffer: shown at exactly half the size,
  // a picture is halved here and swscale only converts it, which costs a fifth of its scaling.
  static bool isExactHalf(const Planes& planes, int shownWidth, int shownHeight);
  Planes halve(const Planes& from);

  int width_ = 0;
  int height_ = 0;
  QVRef<QVVideoFrameYUV> frame_;  // the last uploaded picture, held by reference
  platform::graphics::ImageRef drawn_;
  std::vector<uint8_t> halved_;
  SwsContext* sws_ = nullptr;
  Scale scale_;
};
