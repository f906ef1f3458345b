#include "media/SwsBgraRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "media/CQVDataBuf.h"
#include "media/YuvHalving.h"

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

// A picture shown at exactly half its size in both directions (a 640 x 480 stream in a 320 x 240
// view), on an even height and a width of whole groups of 32 pixels: swscale's vector code converts
// rows in groups of 16 pixels and writes the whole last group, so a row of another width would
// spill past the picture's last row.
bool SwsBgraRenderer::isExactHalf(const Planes& planes, int shownWidth, int shownHeight) {
  return planes.width == 2 * shownWidth && planes.height == 2 * shownHeight && shownWidth % 32 == 0 &&
         shownHeight % 2 == 0;
}

SwsBgraRenderer::Planes SwsBgraRenderer::halve(const Planes& from) {
  const int width = from.width / 2;
  const int height = from.height / 2;
  const size_t lumaBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t chromaBytes = lumaBytes / 4;
  // The vector code reads its groups whole: a little room past the last plane's end.
  constexpr size_t kReadSlack = 64;
  halved_.resize(lumaBytes + 2 * chromaBytes + kReadSlack);
  uint8_t* luma = halved_.data();
  uint8_t* chromaB = luma + lumaBytes;
  uint8_t* chromaR = chromaB + chromaBytes;
  HalvePlane(from.rows[0], static_cast<size_t>(from.strides[0]), luma, static_cast<size_t>(width), width, height);
  HalvePlane(from.rows[1], static_cast<size_t>(from.strides[1]), chromaB, static_cast<size_t>(width / 2), width / 2,
             height / 2);
  HalvePlane(from.rows[2], static_cast<size_t>(from.strides[2]), chromaR, static_cast<size_t>(width / 2), width / 2,
             height / 2);
  return {{luma, chromaB, chromaR}, {width, width / 2, width / 2}, width, height};
}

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
  // Every byte is written below (the picture or black), so the buffer is not zeroed first.
  const size_t bytes = stride * static_cast<size_t>(dh);
  std::unique_ptr<uint8_t[]> pixels = std::make_unique_for_overwrite<uint8_t[]>(bytes);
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
    Planes planes{{frame_->luma->GetBuffer() + static_cast<size_t>(cutRows) * static_cast<size_t>(w),
                   frame_->chromaB->GetBuffer() + static_cast<size_t>(cutRows / 2) * static_cast<size_t>(cw),
                   frame_->chromaR->GetBuffer() + static_cast<size_t>(cutRows / 2) * static_cast<size_t>(cw)},
                  {w, cw, cw},
                  srcWidth,
                  srcHeight};
    if (isExactHalf(planes, shownWidth, shownHeight)) planes = halve(planes);
    if (SwsContext* sws = contextFor({planes.width, planes.height, shownWidth, shownHeight})) {
      uint8_t* dst[1] = {pixels.get() + static_cast<size_t>(top) * stride};
      const int dstStride[1] = {static_cast<int>(stride)};
      drawn = sws_scale(sws, planes.rows, planes.strides, 0, planes.height, dst, dstStride) == shownHeight;
    }
  }
  if (!drawn) {
    FillBlack(pixels.get(), dw * dh);
  } else {
    for (int y = 0; y < top; ++y) FillBlack(pixels.get() + static_cast<size_t>(y) * stride, dw);
    if (shownWidth < dw) {
      for (int y = top; y < dh; ++y) {
        FillBlack(pixels.get() + static_cast<size_t>(y) * stride + static_cast<size_t>(shownWidth) * 4,
                  dw - shownWidth);
      }
    }
  }
  drawn_ = platform::graphics::Image::fromPremultiplied(dw, dh, std::move(pixels), bytes, static_cast<int>(stride), 1);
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
