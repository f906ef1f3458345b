#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace testsupport {

// Runs one test of this very executable in a new process (used to prove that stores
// survive a restart). `test` is usually a DISABLED_ test that acts only in the child;
// `sandbox` reaches it through $KUV_CHILD_SANDBOX.
inline ProcessResult runChildTest(const std::string& test, const std::filesystem::path& sandbox) {
  ::setenv("KUV_CHILD_SANDBOX", sandbox.c_str(), 1);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  ProcessResult result =
      runProcess({self, "--gtest_filter=" + test, "--gtest_also_run_disabled_tests", "--gtest_brief=1"});
  ::unsetenv("KUV_CHILD_SANDBOX");
  return result;
}

// The sandbox handed to a child test; empty when the test runs on its own.
inline std::filesystem::path childSandbox() {
  const char* value = std::getenv("KUV_CHILD_SANDBOX");
  return value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace testsupport
