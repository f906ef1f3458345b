#include "media/SwsBgraRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "media/CQVDataBuf.h"

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Opaque black in premultiplied BGRA, for what the viewport leaves uncovered.
void FillBlack(uint8_t* row, int pixels) {
  for (int x = 0; x < pixels; ++x, row += 4) {
    row[0] = row[1] = row[2] = 0;
    row[3] = 255;
  }
}

}  // namespace

SwsBgraRenderer::~SwsBgraRenderer() { sws_freeContext(sws_); }

bool SwsBgraRenderer::SetupConfigurations(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  width_ = width;
  height_ = height;
  return true;
}

void SwsBgraRenderer::SetViewSize(int width, int height, bool) {
  if (width > 0 && height > 0) {
    width_ = width;
    height_ = height;
  }
}

SwsContext* SwsBgraRenderer::contextFor(const Scale& scale) {
  if (sws_ && scale == scale_) return sws_;
  sws_freeContext(sws_);
  sws_ = sws_getContext(scale.srcWidth, scale.srcHeight, AV_PIX_FMT_YUV420P, scale.dstWidth, scale.dstHeight,
                        AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
  scale_ = scale;
  if (!sws_) return nullptr;
  // The decoder's pictures are full range (what the GLES2 renderer's BT.601 matrix assumes).
  const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
  sws_setColorspaceDetails(sws_, bt601, 1, bt601, 1, 0, 1 << 16, 1 << 16);
  return sws_;
}

void SwsBgraRenderer::RenderFrame(const QVVideoFrame* frame, int extraHeight, int extraWidth) {
  if (frame && frame->pixelFormat == QVVideoFrame::kThreePlanes && YuvPlanesFit(*frame)) {
    frame_ = QVRef<QVVideoFrameYUV>::Retain(const_cast<QVVideoFrameYUV*>(static_cast<const QVVideoFrameYUV*>(frame)));
  }
  if (width_ <= 0) return;
  const int dw = width_;
  const int dh = height_;
  const size_t stride = static_cast<size_t>(dw) * 4;
  std::vector<uint8_t> pixels(stride * static_cast<size_t>(dh));
  // The viewport is (dw + extraWidth) x (dh + extraHeight) from the bottom-left corner, as in
  // GL: a taller frame loses its top rows, a wider one its right columns, and a smaller one
  // leaves black above or to the right. In rows from the top, the frame covers
  // [dh - vh, dh) x [0, vw); what falls inside the picture is scaled from the matching part of
  // the source.
  const int vw = dw + extraWidth;
  const int vh = dh + extraHeight;
  const int top = std::max(0, dh - vh);
  const int shownWidth = std::min(dw, std::max(vw, 0));
  const int shownHeight = vh > 0 ? dh - top : 0;
  bool drawn = false;
  if (frame_ && shownWidth > 0 && shownHeight > 0) {
    const int w = static_cast<int>(frame_->width);
    const int h = static_cast<int>(frame_->height);
    const int cw = (w + 1) / 2;
    // Cut rows start on a chroma row, so both planes begin at the same picture row.
    const int cutRows = vh > dh ? static_cast<int>(std::lround(double(h) * (vh - dh) / vh)) & ~1 : 0;
    const int srcWidth = vw > dw ? std::max(1, static_cast<int>(std::lround(double(w) * dw / vw))) : w;
    const int srcHeight = std::max(1, h - cutRows);
    if (SwsContext* sws = contextFor({srcWidth, srcHeight, shownWidth, shownHeight})) {
      const uint8_t* src[3] = {
          frame_->luma->GetBuffer() + static_cast<size_t>(cutRows) * static_cast<size_t>(w),
          frame_->chromaB->GetBuffer() + static_cast<size_t>(cutRows / 2) * static_cast<size_t>(cw),
          frame_->chromaR->GetBuffer() + static_cast<size_t>(cutRows / 2) * static_cast<size_t>(cw)};
      const int srcStride[3] = {w, cw, cw};
      uint8_t* dst[1] = {pixels.data() + static_cast<size_t>(top) * stride};
      const int dstStride[1] = {static_cast<int>(stride)};
      drawn = sws_scale(sws, src, srcStride, 0, srcHeight, dst, dstStride) == shownHeight;
    }
  }
  if (!drawn) {
    FillBlack(pixels.data(), dw * dh);
  } else {
    for (int y = 0; y < top; ++y) FillBlack(pixels.data() + static_cast<size_t>(y) * stride, dw);
    if (shownWidth < dw) {
      for (int y = top; y < dh; ++y) {
        FillBlack(pixels.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(shownWidth) * 4,
                  dw - shownWidth);
      }
    }
  }
  drawn_ = platform::graphics::Image::fromPremultiplied(dw, dh, std::move(pixels), static_cast<int>(stride), 1);
}

bool SwsBgraRenderer::Present(RgbaPicture& out) {
  if (!drawn_) return false;
  // Rows in R, G, B, A order for callers that read pixels; opaque, so premultiplied is straight.
  out.Resize(drawn_->pixelWidth(), drawn_->pixelHeight());
  for (int y = 0; y < out.height; ++y) {
    const uint8_t* from = drawn_->data() + static_cast<size_t>(y) * static_cast<size_t>(drawn_->stride());
    uint8_t* to = out.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(out.stride);
    for (int x = 0; x < out.width; ++x, from += 4, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = from[3];
    }
  }
  return true;
}
