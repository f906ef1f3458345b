#include "media/VideoFrameSink.h"

SharedVideoFrame ShareVideoFrame(QVRef<QVVideoFrame> frame) {
  QVVideoFrame* held = frame.take();
  if (!held) return nullptr;
  // The last holder, on whichever thread, gives the reference back.
  return SharedVideoFrame(held, [](const QVVideoFrame* f) { const_cast<QVVideoFrame*>(f)->release(); });
}
