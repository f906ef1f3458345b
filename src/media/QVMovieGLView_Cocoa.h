#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "media/QVMovieRenderer.h"
#include "platform/graphics/Image.h"

class QVVideoFrame;

// One microphone's video view, independent of the UI kit: it draws each picture it is handed
// (the video area's display tick hands it the one due) with its renderer, cropping frames
// taller or wider than the nominal ratio, and presents the result as a picture. A thin view of
// the kit wraps it: it forwards layout as setBounds(), shows image() and listens to onPresent.
//
// Threads: main thread only. The renderer is made on the first drawn frame, so a view that
// never plays makes no GL context.
class QVMovieGLView_Cocoa {
 public:
  enum class ContentMode { kScaleToFill, kScaleAspectFit, kScaleAspectFill };
  using RendererFactory = std::function<std::unique_ptr<QVMovieRenderer>()>;

  // Renderers of views made from now on. Default, picked once per process: where a GPU is
  // present (a DRM render node), GLES2 through surfaceless EGL; else, and where no GLES2
  // context can be made, swscale straight into the window's picture format (Mesa's software
  // GL driver would draw, read back and copy the same picture at many times the cost).
  static void SetRendererFactory(RendererFactory factory);
  static std::unique_ptr<QVMovieRenderer> MakeDefaultRenderer();

  // Size in points (one pixel per point here).
  QVMovieGLView_Cocoa(int width, int height);
  ~QVMovieGLView_Cocoa();
  QVMovieGLView_Cocoa(const QVMovieGLView_Cocoa&) = delete;
  QVMovieGLView_Cocoa& operator=(const QVMovieGLView_Cocoa&) = delete;

  // Draws `frame`: true when a picture was presented.
  bool renderFrame(const QVVideoFrame& frame);

  void setBounds(int width, int height);  // a new layout; the next frame draws at this size
  int width() const { return width_; }
  int height() const { return height_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }
  ContentMode contentMode() const { return contentMode_; }
  void setFlexibleSize(bool flexible) { flexibleSize_ = flexible; }
  bool flexibleSize() const { return flexibleSize_; }
  void setCutVideoBaseSide(int side) { cutVideoBaseSide_ = side; }
  int cutVideoBaseSide() const { return cutVideoBaseSide_; }
  void setVideoWidthScale(int64_t scale) { videoWidthScale_ = scale; }
  int64_t videoWidthScale() const { return videoWidthScale_; }
  void setVideoHeightScale(int64_t scale) { videoHeightScale_ = scale; }
  int64_t videoHeightScale() const { return videoHeightScale_; }

  // The last presented picture (null before the first).
  [[nodiscard]] const platform::graphics::ImageRef& image() const { return image_; }
  uint64_t presentCount() const { return presentCount_; }
  QVMovieRenderer* renderer() const { return renderer_.get(); }
  // Called after each present (the kit view redraws).
  std::function<void()> onPresent;
  // Makes the renderer (GL context and program) now instead of at the first frame. On a
  // software GL driver that takes tens of milliseconds per view and up to a second for the
  // process's first; at the first frame it would hold up the video tick while pictures queue.
  void prepareToRender() { beginRendering(); }

 private:
  void beginRendering();

  int width_;
  int height_;
  bool needsRelayout_ = false;
  ContentMode contentMode_ = ContentMode::kScaleToFill;
  bool flexibleSize_ = false;
  int cutVideoBaseSide_ = 1;
  int64_t videoWidthScale_ = 1;
  int64_t videoHeightScale_ = 1;
  std::unique_ptr<QVMovieRenderer> renderer_;
  platform::graphics::ImageRef image_;
  uint64_t presentCount_ = 0;
};
