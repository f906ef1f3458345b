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
  // When this process is one shard of its suite, the child must not inherit the sharding: it
  // would then run its one test only if that test fell into the same shard.
  const char* total = std::getenv("GTEST_TOTAL_SHARDS");
  const char* index = std::getenv("GTEST_SHARD_INDEX");
  const std::string savedTotal = total ? total : "";
  const std::string savedIndex = index ? index : "";
  ::unsetenv("GTEST_TOTAL_SHARDS");
  ::unsetenv("GTEST_SHARD_INDEX");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  ProcessResult result =
      runProcess({self, "--gtest_filter=" + test, "--gtest_also_run_disabled_tests", "--gtest_brief=1"});
  if (total) ::setenv("GTEST_TOTAL_SHARDS", savedTotal.c_str(), 1);
  if (index) ::setenv("GTEST_SHARD_INDEX", savedIndex.c_str(), 1);
  ::unsetenv("KUV_CHILD_SANDBOX");
  return result;
}

// The sandbox handed to a child test; empty when the test runs on its own.
inline std::filesystem::path childSandbox() {
  const char* value = std::getenv("KUV_CHILD_SANDBOX");
  return value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace testsupport
