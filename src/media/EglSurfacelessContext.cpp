/*
 * Creates OpenGL ES 2 contexts that need no window or surface. The first Create sets up the EGL
 * display shared by the whole process, then each call chooses a configuration, makes a context and
 * tests it by making it current. A successful Create therefore leaves the new context current on
 * the calling thread.
 */
#include "media/EglSurfacelessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "platform/Mutex.h"

namespace {

// Serialises making contexts current and releasing them.
platform::Mutex& ContextLock() {
  static platform::Mutex lock;
  return lock;
}

struct Display {
  EGLDisplay display = EGL_NO_DISPLAY;
  std::string error;
};

const Display& SharedDisplay() {
  // The initialiser runs once, even with several threads calling. A failure is kept as well: later
  // calls get the same error and EGL is not tried again.
  static const Display shared = [] {
    Display d;
    // Asking without a display returns the client extensions, or null where EGL does not support
    // that query.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!extensions || std::string(extensions).find("EGL_MESA_platform_surfaceless") == std::string::npos) {
      d.error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
      return d;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
      d.error = "eglGetPlatformDisplayEXT is missing";
      return d;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
      d.error = "the surfaceless EGL display does not initialise (are Mesa's drivers installed?)";
      return d;
    }
    d.display = display;
    return d;
  }();
  return shared;
}

}  // namespace

std::unique_ptr<EglSurfacelessContext> EglSurfacelessContext::Create(std::string* error) {
  auto fail = [error](std::string why) -> std::unique_ptr<EglSurfacelessContext> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  const Display& d = SharedDisplay();
  if (d.display == EGL_NO_DISPLAY) return fail(d.error);
  // The bound API is per-thread state and decides which kind of context eglCreateContext makes, so
  // it is set on each call.
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("EGL cannot bind OpenGL ES");
  const EGLint configAttributes[] = {
      EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
      EGL_SURFACE_TYPE,    EGL_PBUFFER_BIT,    EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(d.display, configAttributes, &config, 1, &count) || count < 1) {
    return fail("EGL offers no OpenGL ES 2 configuration");
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(d.display, config, EGL_NO_CONTEXT, contextAttributes);
  if (context == EGL_NO_CONTEXT) return fail("eglCreateContext failed for OpenGL ES 2");
  // Wrapped before the test, so that a failed MakeCurrent destroys the context on return.
  std::unique_ptr<EglSurfacelessContext> made(new EglSurfacelessContext(context));
  if (!made->MakeCurrent()) return fail("the context cannot be made current without a surface");
  return made;
}

EglSurfacelessContext::~EglSurfacelessContext() {
  // EGL puts off destroying a context while it is current, so it is released first.
  ReleaseCurrent();
  eglDestroyContext(SharedDisplay().display, static_cast<EGLContext>(context_));
}

bool EglSurfacelessContext::MakeCurrent() {
  platform::MutexLock lock(ContextLock());
  return eglMakeCurrent(SharedDisplay().display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context_)) ==
         EGL_TRUE;
}

void EglSurfacelessContext::ReleaseCurrent() {
  platform::MutexLock lock(ContextLock());
  // EGL reports the current context of the calling thread only. The check keeps another owner's
  // context current, and a context current on a different thread is not released here.
  if (eglGetCurrentContext() == static_cast<EGLContext>(context_)) {
    eglMakeCurrent(SharedDisplay().display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
}
