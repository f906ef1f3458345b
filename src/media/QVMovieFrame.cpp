/*
 * Gives back a dying frame's one reference on each buffer it holds, skipping null buffers.
 */
#include "media/QVMovieFrame.h"

namespace {
void ReleaseBuf(CQVDataBuf*& buf) {
  if (buf) buf->release();
  buf = nullptr;
}
}  // namespace

QVAudioFrame::~QVAudioFrame() { ReleaseBuf(data); }

QVVideoFrameYUV::~QVVideoFrameYUV() {
  ReleaseBuf(luma);
  ReleaseBuf(chromaB);
  ReleaseBuf(chromaR);
}

QVVideoFrameRGB::~QVVideoFrameRGB() { ReleaseBuf(data); }
