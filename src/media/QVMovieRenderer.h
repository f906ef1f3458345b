#pragma once

#include <cstdint>
#include <string>

#include "media/RgbaPicture.h"
#include "platform/graphics/Image.h"

class QVVideoFrame;

// Draws YUV 4:2:0 frames into a drawable of its own and presents the result as a picture.
// Main thread only (each view owns its renderer).
class QVMovieRenderer {
 public:
  virtual ~QVMovieRenderer() = default;

  virtual bool IsConfiged() const = 0;
  // Sets the drawable up at width x height; false leaves it unconfigured (the next frame
  // tries again).
  virtual bool SetupConfigurations(int width, int height) = 0;
  // The view was laid out again: the drawable takes the new size.
  virtual void SetViewSize(int width, int height, bool aspectFit) = 0;
  // Clears to black and draws the frame (or, without one, the last uploaded picture) over a
  // viewport of the drawable's size plus the crop correction, origin bottom-left.
  virtual void RenderFrame(const QVVideoFrame* frame, int extraHeight, int extraWidth) = 0;
  // Reads what was drawn into `out` (rows top first).
  virtual bool Present(RgbaPicture& out) = 0;
  // What was drawn as the picture the window draws; null before the first draw. By default a
  // copy of what Present() reads; a renderer that draws in the picture's own format hands it on.
  virtual platform::graphics::ImageRef PresentImage();
  virtual std::string Name() const = 0;
};

// Whether a YUV frame's planes have the sizes the renderers upload: luma W x H, each chroma
// plane ceil(W/2) x ceil(H/2) (odd sizes keep their last chroma row and column).
bool YuvPlanesFit(const QVVideoFrame& frame);
