/*
 * Passes the name of a reached point to the installed handler, if there is one.
 */
#include "platform/FaultPoint.h"

#include "platform/Mutex.h"

namespace platform {

namespace {
Mutex g_faultMutex;
std::function<void(std::string_view)>& faultHandler() REQUIRES(g_faultMutex) {
  static std::function<void(std::string_view)> handler;
  return handler;
}
}  // namespace

void faultPoint(std::string_view name) {
  std::function<void(std::string_view)> handler;
  {
    MutexLock lock(g_faultMutex);
    // Copied under the lock and called outside it, so a handler may reach another fault point or
    // install a new handler without deadlock.
    handler = faultHandler();
  }
  if (handler) handler(name);
}

void setFaultPointHandler(std::function<void(std::string_view name)> handler) {
  MutexLock lock(g_faultMutex);
  faultHandler() = std::move(handler);
}

}  // namespace platform
