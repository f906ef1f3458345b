/*
 * Draws three-plane YUV pictures into an RGBA buffer on the CPU. SetupConfigurations or
 * SetViewSize sizes the buffer, RenderFrame keeps the newest usable frame and draws it, and
 * Present copies the result out. The frame stays referenced between calls, so a later RenderFrame
 * without a usable one draws the last picture again.
 */
#include "media/SoftwareYuvRenderer.h"

#include <algorithm>
#include <cmath>

#include "media/CQVDataBuf.h"

namespace {

// Linear filtering of one 8-bit plane at texel-space position (u, v), edges clamped.
float Sample(const unsigned char* plane, int w, int h, float u, float v) {
  // Texel centres lie at half positions, hence the shift: u = 1.0 gives x = 0.5, an even mix of
  // texels 0 and 1.
  const float x = u - 0.5f;
  const float y = v - 0.5f;
  const float fx0 = std::floor(x);
  const float fy0 = std::floor(y);
  const float ax = x - fx0;
  const float ay = y - fy0;
  // Only the indices are clamped, after the weights are taken: u = 0.25 gives floor -1 and weight
  // 0.75, but both indices become 0, so the edge texel comes out unchanged.
  const int x0 = std::clamp(static_cast<int>(fx0), 0, w - 1);
  const int x1 = std::clamp(static_cast<int>(fx0) + 1, 0, w - 1);
  const int y0 = std::clamp(static_cast<int>(fy0), 0, h - 1);
  const int y1 = std::clamp(static_cast<int>(fy0) + 1, 0, h - 1);
  auto at = [&](int px, int py) {
    return static_cast<float>(plane[static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)]);
  };
  const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * ax;
  const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * ax;
  return (top + (bottom - top) * ay) / 255.0f;
}

uint8_t ToUnorm8(float c) { return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

bool SoftwareYuvRenderer::SetupConfigurations(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  drawn_.Resize(width, height);
  configured_ = true;
  return true;
}

void SoftwareYuvRenderer::SetViewSize(int width, int height, bool) {
  if (width > 0 && height > 0) drawn_.Resize(width, height);
}

void SoftwareYuvRenderer::RenderFrame(const QVVideoFrame* frame, int extraHeight, int extraWidth) {
  if (frame && frame->pixelFormat == QVVideoFrame::kThreePlanes && YuvPlanesFit(*frame)) {
    frame_ = QVRef<QVVideoFrameYUV>::Retain(const_cast<QVVideoFrameYUV*>(static_cast<const QVVideoFrameYUV*>(frame)));
  }
  const int dw = drawn_.width;
  const int dh = drawn_.height;
  for (size_t i = 0; i < drawn_.bytes.size(); i += 4) {  // clear to opaque black
    drawn_.bytes[i] = drawn_.bytes[i + 1] = drawn_.bytes[i + 2] = 0;
    drawn_.bytes[i + 3] = 255;
  }
  if (!frame_) return;
  // The extras enlarge or shrink the viewport, not the buffer. With dh = 100, an extraHeight of 20
  // cuts off the picture's top sixth, while -20 leaves the top 20 rows black.
  const int vw = dw + extraWidth;
  const int vh = dh + extraHeight;
  if (vw <= 0 || vh <= 0) return;
  const int w = static_cast<int>(frame_->width);
  const int h = static_cast<int>(frame_->height);
  // Rounded up for odd sizes: a width of 5 has 3 chroma columns.
  const int cw = (w + 1) / 2;
  const int ch = (h + 1) / 2;
  const unsigned char* y = frame_->luma->GetBuffer();
  const unsigned char* u = frame_->chromaB->GetBuffer();
  const unsigned char* v = frame_->chromaR->GetBuffer();
  for (int yb = 0; yb < std::min(dh, vh); ++yb) {  // rows counted from the bottom, as GL does
    // Turns the bottom-up row into a top-down picture position: yb = 0 gives a t near 1, the
    // picture's last row, and is written to the buffer's last row.
    const float t = 1.0f - (static_cast<float>(yb) + 0.5f) / static_cast<float>(vh);
    uint8_t* row = drawn_.bytes.data() + static_cast<size_t>(dh - 1 - yb) * static_cast<size_t>(drawn_.stride);
    for (int x = 0; x < std::min(dw, vw); ++x) {
      const float s = (static_cast<float>(x) + 0.5f) / static_cast<float>(vw);
      const float luma = Sample(y, w, h, s * static_cast<float>(w), t * static_cast<float>(h));
      // Chroma is stored around the middle of its range; taking off 0.5 makes it signed for the
      // matrix below.
      const float cb = Sample(u, cw, ch, s * static_cast<float>(cw), t * static_cast<float>(ch)) - 0.5f;
      const float cr = Sample(v, cw, ch, s * static_cast<float>(cw), t * static_cast<float>(ch)) - 0.5f;
      uint8_t* px = row + static_cast<size_t>(x) * 4;
      px[0] = ToUnorm8(luma + 1.402f * cr);
      px[1] = ToUnorm8(luma - 0.344f * cb - 0.714f * cr);
      px[2] = ToUnorm8(luma + 1.772f * cb);
      px[3] = 255;
    }
  }
}

bool SoftwareYuvRenderer::Present(RgbaPicture& out) {
  // Needs a successful SetupConfigurations; SetViewSize alone does not set the flag.
  if (!configured_) return false;
  out = drawn_;
  return true;
}
