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

using testsupport::runMainUntil;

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
