#pragma once

#include <memory>

#include "media/QVMovieFrame.h"
#include "media/QVRef.h"

// A decoded picture as it crosses from the engine's render threads to the main thread: nothing
// changes it once it is handed over, so a shared_ptr<const> shares it without a lock. Holding
// one holds one reference of the frame.
using SharedVideoFrame = std::shared_ptr<const QVVideoFrame>;

// Shares a frame the caller holds a reference of (the reference passes to the result).
SharedVideoFrame ShareVideoFrame(QVRef<QVVideoFrame> frame);

// Where the engine hands each slot's decoded pictures: the live room's video area, which owns
// the views and one display tick. The engine queues each slot's pictures with the time they
// fall due; the sink's display tick asks the engine for the pictures due now
// (QVMobileRTP_Cocoa::handDueVideoFrames), which come back through drawVideoFrame.
//
// Threads: main thread only. A picture queued on a render thread reaches the sink as a
// videoFramesWaiting() call posted to the main loop.
class VideoFrameSink {
 public:
  virtual ~VideoFrameSink() = default;
  // Pictures were queued since the last hand-over: the display tick should run now.
  virtual void videoFramesWaiting() = 0;
  // The picture of `slot` that is due now, to draw at once.
  virtual void drawVideoFrame(int slot, const SharedVideoFrame& frame) = 0;
};
