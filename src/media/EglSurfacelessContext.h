#pragma once

#include <memory>
#include <string>

// An OpenGL ES 2.0 context on Mesa's surfaceless EGL platform: no window system and no
// display, so tests and the headless client draw into framebuffer objects of their own.
// One process-wide EGL display, initialised on first use; one context per owner.
//
// Threads: made, made current and destroyed on the main thread. Changes of the current
// context are serialised by one process-wide lock.
class EglSurfacelessContext {
 public:
  // Null with a reason in `error` when EGL, the surfaceless platform or GLES2 is missing.
  static std::unique_ptr<EglSurfacelessContext> Create(std::string* error);
  ~EglSurfacelessContext();
  EglSurfacelessContext(const EglSurfacelessContext&) = delete;
  EglSurfacelessContext& operator=(const EglSurfacelessContext&) = delete;

  bool MakeCurrent();
  // Leaves no context current when this one is.
  void ReleaseCurrent();

 private:
  explicit EglSurfacelessContext(void* context) : context_(context) {}
  void* context_;
};
