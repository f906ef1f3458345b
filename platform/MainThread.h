#pragma once

// The main-thread rule, checked. Screens, views, controls and the classes documented as main-thread
// only keep no lock: they assert the thread at their mutators instead, so a call from a wrong
// thread stops the process at once, naming the place, rather than racing unseen.
//
// The main thread is the thread the main run loop is bound to (the app's after
// RunLoop::main().bindCurrentThread(), a test's under platform::TestMainLoop; the desktop window's
// GLib loop runs there too). While the loop is bound to no thread, it is the process's first
// thread, the one that ran main(): a test that drives the kit without a loop runs there, and so
// does the app before it binds the loop and after the loop is reset.
//
//   void View::setAlpha(double alpha) {
//     KUV_ASSERT_MAIN_THREAD();
//     ...
//   }

namespace platform {

// Whether the caller runs on the main thread, as above. Cheap: one atomic read and a comparison.
bool onMainThread();

// Logs "<where> called off the main thread" and aborts when the caller is not on it.
void assertMainThread(const char* where);

}  // namespace platform

#define KUV_ASSERT_MAIN_THREAD()                                             \
  do {                                                                       \
    if (!::platform::onMainThread()) ::platform::assertMainThread(__func__); \
  } while (false)
