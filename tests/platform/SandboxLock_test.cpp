#include "platform/SandboxLock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/TestSupport.h"

namespace {

// One holder per sandbox; the next start learns who holds it, and takes it once it is let go.
TEST(SandboxLock, OneHolderAtATimeNamedToTheNext) {
  testsupport::TempDir folder;
  const auto root = folder.path() / "sandbox";
  auto first = platform::SandboxLock::acquire(root);
  ASSERT_TRUE(first.lock) << first.error;
  EXPECT_EQ(testsupport::permissionsOf(root / "kuvkuv.lock"), 0600u);
  EXPECT_EQ(testsupport::permissionsOf(root), 0700u);
  const auto second = platform::SandboxLock::acquire(root);
  EXPECT_FALSE(second.lock);
  EXPECT_TRUE(second.error.empty()) << second.error;
  EXPECT_EQ(second.holder, std::to_string(::getpid()));
  first.lock.reset();
  const auto third = platform::SandboxLock::acquire(root);
  EXPECT_TRUE(third.lock) << third.error;
}

}  // namespace
