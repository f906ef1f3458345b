#pragma once

#include "media/QVMovieFrame.h"
#include "media/QVMovieRenderer.h"
#include "media/QVRef.h"

// The renderer's reference in software: the same viewport and crop arithmetic as the GLES2
// renderer, bilinear sampling of each plane at pixel centres (texture coordinates clamped
// to the edge), BT.601 full-range conversion and rounding to 8 bits as the GPU does. Serves as
// the tests' oracle and draws where no GLES2 exists.
class SoftwareYuvRenderer : public QVMovieRenderer {
 public:
  bool IsConfiged() const override { return configured_; }
  bool SetupConfigurations(int width, int height) override;
  void SetViewSize(int width, int height, bool aspectFit) override;
  void RenderFrame(const QVVideoFrame* frame, int extraHeight, int extraWidth) override;
  bool Present(RgbaPicture& out) override;
  std::string Name() const override { return "software"; }

 private:
  bool configured_ = false;
  RgbaPicture drawn_;
  QVRef<QVVideoFrameYUV> frame_;  // the last uploaded picture, held by reference
};
