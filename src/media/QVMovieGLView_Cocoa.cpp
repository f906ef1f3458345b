/*
 * Draws one view's frames through a renderer made on demand. renderFrame first runs
 * beginRendering, which creates the renderer from the set factory or the default, configures it
 * once and applies a pending resize; it then crops, draws and presents.
 */
#include "media/QVMovieGLView_Cocoa.h"

#include <filesystem>
#include <system_error>

#include "media/MediaTrace.h"
#include "media/QVMovieFrame.h"
#include "media/QVMovieRenderer_YUV.h"
#include "media/SwsBgraRenderer.h"
#include "media/VideoCrop.h"

namespace {
QVMovieGLView_Cocoa::RendererFactory& Factory() {
  static QVMovieGLView_Cocoa::RendererFactory factory;
  return factory;
}

// A DRM render node: a GPU that GLES2 draws on. Without one, Mesa's EGL draws in software.
bool GpuPresent() {
  // With the error_code form a missing /dev/dri yields an empty range, so the answer is false
  // rather than an exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace

void QVMovieGLView_Cocoa::SetRendererFactory(RendererFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<QVMovieRenderer> QVMovieGLView_Cocoa::MakeDefaultRenderer() {
  static const bool gpu = GpuPresent();
  if (gpu) {
    std::string why;
    if (auto gles = QVMovieRenderer_YUV::Create(&why)) return gles;
    MEDIA_TRACE(2, "QVMovieGLView: no GLES2 (" << why << "), drawing with swscale");
  }
  return std::make_unique<SwsBgraRenderer>();
}

QVMovieGLView_Cocoa::QVMovieGLView_Cocoa(int width, int height) : width_(width), height_(height) {}

QVMovieGLView_Cocoa::~QVMovieGLView_Cocoa() = default;

void QVMovieGLView_Cocoa::setBounds(int width, int height) {
  width_ = width;
  height_ = height;
  // Without a renderer no mark is needed: SetupConfigurations will read the current size.
  if (renderer_) needsRelayout_ = true;
}

void QVMovieGLView_Cocoa::beginRendering() {
  if (!renderer_) renderer_ = Factory() ? Factory()() : MakeDefaultRenderer();
  // A factory may return null; the next frame then tries again.
  if (!renderer_) return;
  if (!renderer_->IsConfiged()) {
    renderer_->SetupConfigurations(width_, height_);
    needsRelayout_ = false;
  } else if (needsRelayout_) {
    needsRelayout_ = false;
    renderer_->SetViewSize(width_, height_, contentMode_ == ContentMode::kScaleAspectFit);
  }
}

bool QVMovieGLView_Cocoa::renderFrame(const QVVideoFrame& frame) {
  beginRendering();
  if (!renderer_) return false;
  const VideoCrop crop =
      ComputeVideoCrop(frame.width, frame.height, videoWidthScale_, videoHeightScale_, cutVideoBaseSide_);
  renderer_->RenderFrame(&frame, crop.extraHeight, crop.extraWidth);
  auto image = renderer_->PresentImage();
  // Returning before the assignment leaves the previous picture in image_ and the count unchanged.
  if (!image) return false;
  image_ = std::move(image);
  ++presentCount_;
  // Comes last, so the listener already reads the new picture and count.
  if (onPresent) onPresent();
  return true;
}
