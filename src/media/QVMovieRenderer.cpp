/*
 * Holds what renderers share: the default picture hand-off, built on the virtual Present(), and
 * the size check a frame must pass before its planes are uploaded.
 */
#include "media/QVMovieRenderer.h"

#include "media/CQVDataBuf.h"
#include "media/QVMovieFrame.h"

platform::graphics::ImageRef QVMovieRenderer::PresentImage() {
  RgbaPicture picture;
  if (!Present(picture) || picture.stride != picture.width * 4) return nullptr;
  return platform::graphics::Image::fromRGBA(picture.width, picture.height, picture.bytes, 1);
}

bool YuvPlanesFit(const QVVideoFrame& frame) {
  if (frame.pixelFormat != QVVideoFrame::kThreePlanes || frame.width == 0 || frame.height == 0) return false;
  const auto& yuv = static_cast<const QVVideoFrameYUV&>(frame);
  if (!yuv.luma || !yuv.chromaB || !yuv.chromaR) return false;
  const uint64_t luma = uint64_t{frame.width} * frame.height;
  // Halves round up before the multiplication: a 5 x 3 frame needs 15 luma bytes and 3 x 2 = 6
  // bytes in each chroma plane.
  const uint64_t chroma = uint64_t{(frame.width + 1) / 2} * ((frame.height + 1) / 2);
  return static_cast<uint64_t>(yuv.luma->GetLength()) == luma &&
         static_cast<uint64_t>(yuv.chromaB->GetLength()) == chroma &&
         static_cast<uint64_t>(yuv.chromaR->GetLength()) == chroma;
}
