#pragma once

#include "media/QVObject.h"

class QVVideoFrame;

// What a video view draws from: asked once per video tick, on the main thread, for the frame
// that is due. A non-null frame carries one reference, which passes to the caller.
class IQVMovieGLView_DataSource : public virtual QVObject {
 public:
  virtual QVVideoFrame* scheduleTickVideoFrame() = 0;
};
