#include "media/QVMovieGLView_Cocoa.h"

#include "media/MediaTrace.h"
#include "media/QVMovieFrame.h"
#include "media/QVMovieRenderer_YUV.h"
#include "media/SoftwareYuvRenderer.h"
#include "media/VideoCrop.h"

namespace {
QVMovieGLView_Cocoa::RendererFactory& Factory() {
  static QVMovieGLView_Cocoa::RendererFactory factory;
  return factory;
}
}  // namespace

void QVMovieGLView_Cocoa::SetRendererFactory(RendererFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<QVMovieRenderer> QVMovieGLView_Cocoa::MakeDefaultRenderer() {
  std::string why;
  if (auto gles = QVMovieRenderer_YUV::Create(&why)) return gles;
  MEDIA_TRACE(2, "QVMovieGLView: no GLES2 (" << why << "), drawing in software");
  return std::make_unique<SoftwareYuvRenderer>();
}

QVMovieGLView_Cocoa::QVMovieGLView_Cocoa(int width, int height) : width_(width), height_(height) {}

QVMovieGLView_Cocoa::~QVMovieGLView_Cocoa() = default;

void QVMovieGLView_Cocoa::setBounds(int width, int height) {
  width_ = width;
  height_ = height;
  if (renderer_) needsRelayout_ = true;
}

void QVMovieGLView_Cocoa::beginRendering() {
  if (!renderer_) renderer_ = Factory() ? Factory()() : MakeDefaultRenderer();
  if (!renderer_) return;
  if (!renderer_->IsConfiged()) {
    renderer_->SetupConfigurations(width_, height_);
    needsRelayout_ = false;
  } else if (needsRelayout_) {
    needsRelayout_ = false;
    renderer_->SetViewSize(width_, height_, contentMode_ == ContentMode::kScaleAspectFit);
  }
}

bool QVMovieGLView_Cocoa::renderFrame() {
  if (!dataSource_) return false;
  QVRef<QVVideoFrame> frame = QVRef<QVVideoFrame>::Adopt(dataSource_->scheduleTickVideoFrame());
  if (!frame) return false;  // the last picture stays
  beginRendering();
  if (!renderer_) return false;
  const VideoCrop crop =
      ComputeVideoCrop(frame->width, frame->height, videoWidthScale_, videoHeightScale_, cutVideoBaseSide_);
  renderer_->RenderFrame(frame.get(), crop.extraHeight, crop.extraWidth);
  if (!renderer_->Present(picture_)) return false;
  ++presentCount_;
  if (onPresent) onPresent();
  return true;
}
