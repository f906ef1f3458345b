#include "platform/FaultPoint.h"

#include <mutex>

namespace platform {

namespace {
std::mutex g_faultMutex;
std::function<void(std::string_view)>& faultHandler() {
  static std::function<void(std::string_view)> handler;
  return handler;
}
}  // namespace

void faultPoint(std::string_view name) {
  std::function<void(std::string_view)> handler;
  {
    std::lock_guard lock(g_faultMutex);
    handler = faultHandler();
  }
  if (handler) handler(name);
}

void setFaultPointHandler(std::function<void(std::string_view name)> handler) {
  std::lock_guard lock(g_faultMutex);
  faultHandler() = std::move(handler);
}

}  // namespace platform
