/*
 * Checks what Device reports about the installation, the machine and the locale against a second
 * source: the id file on disk, the output of uname, or environment variables the test sets itself.
 * Tests that need an installation id point AppFolders at a temporary sandbox first, because the id
 * file is kept under that root. The restart test runs a disabled test of this executable in a
 * child process, which prints its id, and then compares that id with the one this process gets
 * from the same folder. Random numbers are checked by counting how often each bit is set.
 */
#include "platform/Device.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "ChildProcess.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Uuid.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::AppFolders;
using platform::Device;

// Strips line ends from the back only, since uname ends its output with a newline that Device does
// not report.
std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

TEST(Device, InstallationIdIsCanonicalStableAndKeptInTheSandbox) {
  testsupport::TempDir a, b;
  AppFolders::setSandboxRoot(a.path());
  const std::string id = Device::identifierForVendor();
  EXPECT_TRUE(platform::Uuid::isCanonical(id)) << id;
  EXPECT_EQ(Device::identifierForVendor(), id);
  EXPECT_EQ(platform::AtomicFile::read(a.path() / "Library" / "installation-id"), id);

  // The id must follow the sandbox root: a value cached for the whole process would give the same
  // id here and fail the next check.
  AppFolders::setSandboxRoot(b.path());
  const std::string other = Device::identifierForVendor();
  EXPECT_NE(other, id);  // another installation

  AppFolders::setSandboxRoot(a.path());
  EXPECT_EQ(Device::identifierForVendor(), id);  // read back from the file
}

TEST(Device, MalformedInstallationIdFileIsReplaced) {
  testsupport::TempDir dir;
  // An ofstream creates no folders, so Library has to exist before the file can be seeded.
  fs::create_directories(dir.path() / "Library");
  std::ofstream(dir.path() / "Library" / "installation-id") << "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
  AppFolders::setSandboxRoot(dir.path());
  const std::string id = Device::identifierForVendor();
  EXPECT_TRUE(platform::Uuid::isCanonical(id)) << id;
  EXPECT_EQ(platform::AtomicFile::read(dir.path() / "Library" / "installation-id"), id);
}

TEST(DeviceChild, DISABLED_PrintInstallationId) {
  const fs::path sandbox = testsupport::childSandbox();
  // Without a sandbox from a parent there is no folder to work in, so a direct run skips.
  if (sandbox.empty()) GTEST_SKIP();
  AppFolders::setSandboxRoot(sandbox);
  std::printf("ID=%s\n", Device::identifierForVendor().c_str());
}

TEST(Device, InstallationIdSurvivesARestart) {
  testsupport::TempDir dir;
  // The child runs first, in an empty folder, so the id has to be made there and found again here.
  const auto child = testsupport::runChildTest("DeviceChild.DISABLED_PrintInstallationId", dir.path());
  ASSERT_EQ(child.exitCode, 0) << child.out;
  const auto at = child.out.find("ID=");
  ASSERT_NE(at, std::string::npos) << child.out;
  AppFolders::setSandboxRoot(dir.path());
  // The 3 skips "ID=", and 36 is the length of a UUID in text form: 32 hex digits and 4 hyphens.
  EXPECT_EQ(child.out.substr(at + 3, 36), Device::identifierForVendor());
}

TEST(Device, MachineAndSystemVersionMatchUname) {
  const auto machine = testsupport::runProcess({"uname", "-m"});
  const auto release = testsupport::runProcess({"uname", "-r"});
  ASSERT_EQ(machine.exitCode, 0);
  ASSERT_EQ(release.exitCode, 0);
  EXPECT_EQ(Device::machine(), trimmed(machine.out));
  EXPECT_EQ(Device::systemVersion(), trimmed(release.out));
}

// Sets an environment variable for the test's scope and restores it after.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may not outlive the setenv that
    // follows.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  // Empty when the variable was unset, which differs from set to "": the destructor unsets it in
  // the first case only.
  std::optional<std::string> old_;
};

// A non-empty LC_ALL beats LANG, while an empty one falls through to it. Anything from a dot or an
// at sign on is cut, so "en_GB@euro" gives "en_GB". Unset, "C", "POSIX" and malformed names all
// give "en_US".
TEST(Device, LocaleIdentifierComesFromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "zh_CN.UTF-8", "zh_CN"},
      {nullptr, "de_DE", "de_DE"},
      {nullptr, "en_GB@euro", "en_GB"},
      {"fr_FR.UTF-8", "zh_CN", "fr_FR"},
      {"", "zh_TW.GB18030", "zh_TW"},
      {nullptr, nullptr, "en_US"},
      {nullptr, "", "en_US"},
      {nullptr, "C", "en_US"},
      {nullptr, "POSIX", "en_US"},
      {nullptr, "C.UTF-8", "en_US"},
      {nullptr, "../x", "en_US"},
      {nullptr, "zh CN", "en_US"},
  };
  for (const auto& c : cases) {
    ScopedEnv all("LC_ALL", c.lcAll);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(Device::localeIdentifier(), c.expected)
        << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)") << " LANG=" << (c.lang ? c.lang : "(unset)");
  }
}

TEST(Device, Random32UsesAllBits) {
  // Each bit of a uniform 32-bit number is set about half the time; 4096 draws put the
  // count within 25 standard deviations of 2048 for any sound source.
  constexpr int kDraws = 4096;
  int ones[32] = {};
  for (int i = 0; i < kDraws; ++i) {
    const uint32_t r = Device::random32();
    for (int bit = 0; bit < 32; ++bit) ones[bit] += (r >> bit) & 1;
  }
  for (int bit = 0; bit < 32; ++bit) {
    // The bounds are 1228 and 2867 of 4096 draws, so a bit that is stuck at 0 or 1 fails.
    EXPECT_GT(ones[bit], kDraws * 3 / 10) << "bit " << bit;
    EXPECT_LT(ones[bit], kDraws * 7 / 10) << "bit " << bit;
  }
}

}  // namespace
