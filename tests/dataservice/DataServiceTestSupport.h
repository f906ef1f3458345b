#pragma once

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "dataservice/Dispatch.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/TestMainLoop.h"
#include "support/TestSupport.h"

namespace dstest {

// Runs the main loop on this thread until pred() holds or the time-out passes (an upper bound
// only, generous for a sanitized build on a loaded machine).
inline bool runMainUntil(const std::function<bool()>& pred,
                         std::chrono::milliseconds timeout = std::chrono::milliseconds(60000)) {
  // Some conditions change on worker threads without a task for the main loop, so the
  // loop is run in short slices and the condition checked between them.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::RunLoop::main().runUntil(pred, std::chrono::milliseconds(10));
  }
  return true;
}

// A private sandbox for one test: the application's folders live inside it.
class Sandbox {
 public:
  Sandbox() { platform::AppFolders::setSandboxRoot(dir_.path()); }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  testsupport::TempDir dir_;

 public:
  platform::TestMainLoop loop{platform::ClockMode::Real};
};

// Runs the sqlite3 tool on a database file and answers its output.
inline std::string sqlite3Tool(const std::filesystem::path& db, const std::string& sql) {
  return testsupport::runProcess({"sqlite3", db.string(), sql}).out;
}

}  // namespace dstest
