#pragma once

#include <array>
#include <memory>
#include <string>

#include "media/QVMovieRenderer.h"

class EglSurfacelessContext;

// The GLES2 renderer: three single-byte luminance textures (Y, U, V) converted to RGB in the
// fragment shader (BT.601 full range), drawn into a framebuffer object whose renderbuffer is
// read back when presented. Owns its EGL context and makes it current for every call.
//
// Threads: main thread only.
class QVMovieRenderer_YUV : public QVMovieRenderer {
 public:
  // Null with a reason in `error` when no GLES2 context can be made.
  static std::unique_ptr<QVMovieRenderer_YUV> Create(std::string* error);
  ~QVMovieRenderer_YUV() override;

  bool IsConfiged() const override { return configured_; }
  bool SetupConfigurations(int width, int height) override;
  void SetViewSize(int width, int height, bool aspectFit) override;
  void RenderFrame(const QVVideoFrame* frame, int extraHeight, int extraWidth) override;
  bool Present(RgbaPicture& out) override;
  std::string Name() const override { return "gles2"; }

  static const char* const kVertexShader;
  static const char* const kFragmentShader;

 private:
  explicit QVMovieRenderer_YUV(std::unique_ptr<EglSurfacelessContext> context);
  void BuildBuffers(int width, int height);
  bool LoadShaders();
  void SetFrame(const QVVideoFrame& frame);
  bool PrepareRender();
  void ReleaseResource();

  std::unique_ptr<EglSurfacelessContext> context_;
  unsigned framebuffer_ = 0;
  unsigned renderbuffer_ = 0;
  int drawableWidth_ = 0;
  int drawableHeight_ = 0;
  unsigned program_ = 0;
  int matrixUniform_ = -1;
  std::array<int, 3> samplerUniforms_{-1, -1, -1};
  std::array<unsigned, 3> textures_{0, 0, 0};
  bool configured_ = false;
  RgbaPicture readback_;  // bottom row first, as GL reads
};
