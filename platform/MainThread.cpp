/*
 * Asks the main run loop which thread is the main one, falling back to thread ids while none is
 * bound, and aborts on a failed assertion.
 */
#include "platform/MainThread.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/Log.h"
#include "platform/RunLoop.h"

namespace platform {

bool onMainThread() {
  const RunLoop& loop = RunLoop::main();
  if (loop.hasMainThread()) return loop.isMainThread();
  return gettid() == getpid();  // the process's first thread
}

void assertMainThread(const char* where) {
  if (onMainThread()) return;
  Log::error("%s called off the main thread", where ? where : "a main-thread-only operation");
  std::abort();
}

}  // namespace platform
