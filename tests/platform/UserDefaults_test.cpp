/*
 * Checks that UserDefaults keeps its values in a JSON file and that each setter has reached the
 * disk when it returns. Tests write through one object and often read through a second one opened
 * on the same path, so that an answer cannot come from the first object's memory. The later tests
 * use the shared standard() store, whose file follows the sandbox root set in AppFolders; the root
 * must be set before standard() is called. The last pair splits the work between two processes:
 * the parent writes, the child checks and changes, and the parent reads the file again.
 */
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "platform/AppFolders.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::UserDefaults;

class UserDefaultsTest : public ::testing::Test {
 protected:
  // The Preferences folder does not exist at the start, so a first write has to create it. The
  // temporary folder is new for each test, because the test framework builds a fresh fixture every
  // time.
  fs::path file() const { return dir_.path() / "Preferences" / "prefs.json"; }
  testsupport::TempDir dir_;
};

TEST_F(UserDefaultsTest, MissingKeysReadAsEmpty) {
  UserDefaults defaults(file());
  EXPECT_EQ(defaults.stringForKey("kDefaultUserCurrentUid"), "");
  EXPECT_FALSE(defaults.boolForKey("kInstallationPackageHasUsed"));
  EXPECT_EQ(defaults.integerForKey("n"), 0);
  EXPECT_EQ(defaults.doubleForKey("d"), 0.0);
  EXPECT_FALSE(defaults.hasKey("kInstallationPackageHasUsed"));
  EXPECT_FALSE(fs::exists(file()));  // reading creates nothing
}

TEST_F(UserDefaultsTest, EachKindReadsBackAndConvertsAsDocumented) {
  UserDefaults defaults(file());
  ASSERT_TRUE(defaults.setString("s", "10000010000"));
  ASSERT_TRUE(defaults.setBool("yes", true));
  ASSERT_TRUE(defaults.setBool("no", false));
  // This is -(2^53 + 1), which a double cannot hold exactly. It would come back as
  // -9007199254740992 if the integer passed through a double in memory or in the file.
  ASSERT_TRUE(defaults.setInteger("big", -9007199254740993LL));
  ASSERT_TRUE(defaults.setDouble("d", 2.5));
  struct Row {
    const char* key;
    std::string text;
    bool flag;
    int64_t integer;
    double real;
  };
  // Text is not parsed: the digits in "s" read as false, 0 and 0.0. Numbers and flags do convert,
  // so true reads as "1", and 2.5 as the integer 2, cut off rather than rounded.
  const Row rows[] = {
      {"s", "10000010000", false, 0, 0.0}, {"yes", "1", true, 1, 1.0},
      {"no", "0", false, 0, 0.0},          {"big", "-9007199254740993", true, -9007199254740993LL, -9007199254740993.0},
      {"d", "2.5", true, 2, 2.5},
  };
  // The same answers from this object and from a fresh one reading the file.
  UserDefaults reread(file());
  for (const UserDefaults* store : {&defaults, &reread}) {
    for (const auto& r : rows) {
      EXPECT_TRUE(store->hasKey(r.key)) << r.key;
      EXPECT_EQ(store->stringForKey(r.key), r.text) << r.key;
      EXPECT_EQ(store->boolForKey(r.key), r.flag) << r.key;
      EXPECT_EQ(store->integerForKey(r.key), r.integer) << r.key;
      EXPECT_EQ(store->doubleForKey(r.key), r.real) << r.key;
    }
  }
}

TEST_F(UserDefaultsTest, ChangesAreOnDiskWhenTheSetterReturns) {
  UserDefaults defaults(file());
  ASSERT_TRUE(defaults.setString("loginTime", "08:15:00"));
  ASSERT_TRUE(defaults.setString("loginTime", "09:00:01"));  // replaces
  ASSERT_TRUE(defaults.setBool("loginTime2", true));
  ASSERT_TRUE(defaults.removeObjectForKey("loginTime2"));
  // Removing a key that is not there counts as success.
  ASSERT_TRUE(defaults.removeObjectForKey("never-set"));
  // An independent reader of the JSON file.
  const auto check = testsupport::runProcess(
      {KUV_PYTHON, "-c", "import json,sys; print(json.dumps(json.load(open(sys.argv[1])), sort_keys=True))",
       file().string()});
  ASSERT_EQ(check.exitCode, 0);
  // Sorted keys make the output comparable as text. The newline at the end comes from Python's
  // print.
  EXPECT_EQ(check.out, "{\"loginTime\": \"09:00:01\"}\n");
}

TEST_F(UserDefaultsTest, ResetForgetsEverythingAndRemovesTheFile) {
  UserDefaults defaults(file());
  ASSERT_TRUE(defaults.setBool("kInstallationPackageHasUsed", true));
  defaults.reset();
  EXPECT_FALSE(defaults.hasKey("kInstallationPackageHasUsed"));
  EXPECT_FALSE(fs::exists(file()));
  // A fresh object shows that the value is gone from the disk too, not just from the memory of the
  // object that was reset.
  EXPECT_FALSE(UserDefaults(file()).hasKey("kInstallationPackageHasUsed"));
}

TEST_F(UserDefaultsTest, FailedWriteKeepsThePreviousValue) {
  UserDefaults defaults(file());
  ASSERT_TRUE(defaults.setString("k", "old"));
  // Put a plain file where the folder was, so no new file can be written there.
  fs::remove_all(file().parent_path());
  // A file in the folder's place makes the write fail for every user, whereas removed write
  // permission would not stop a test run as root.
  std::ofstream(file().parent_path()) << "blocker";
  testsupport::LogCapture log;
  EXPECT_FALSE(defaults.setString("k", "new"));
  // A removal has to rewrite the file as well, so it fails in the same way and leaves the value in
  // place.
  EXPECT_FALSE(defaults.removeObjectForKey("k"));
  EXPECT_EQ(defaults.stringForKey("k"), "old");
  EXPECT_FALSE(log.lines().empty());
}

TEST_F(UserDefaultsTest, MalformedFileReadsAsEmptyAndIsReported) {
  // One text is broken JSON, and two are valid JSON but not an object, which the store needs at
  // the top. The last one contains a zero byte, so its length is given explicitly; otherwise the
  // string would end there.
  const std::string contents[] = {"{ broken", "[1, 2]", "\"text\"", std::string("\0\1\2", 3)};
  for (const auto& text : contents) {
    fs::create_directories(file().parent_path());
    // Truncating matters from the second round on, when the file holds the valid contents that the
    // round before saved.
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << text;
    // Set up before the store is opened, so that the report is caught whether it comes on opening
    // or on the first read.
    testsupport::LogCapture log;
    UserDefaults defaults(file());
    EXPECT_EQ(defaults.stringForKey("k"), "");
    EXPECT_TRUE(log.contains("malformed")) << text;
    ASSERT_TRUE(defaults.setString("k", "v"));  // and the store works again
    EXPECT_EQ(UserDefaults(file()).stringForKey("k"), "v");
  }
}

TEST_F(UserDefaultsTest, TextThatIsNotUtf8IsRefused) {
  UserDefaults defaults(file());
  ASSERT_TRUE(defaults.setString("k", "kept"));
  // The byte 0xff cannot occur in UTF-8 at all, and 0xc3 below opens a two-byte sequence that
  // never ends. The first tests the value and the second the key. JSON text must be valid UTF-8,
  // so neither may reach the file.
  EXPECT_FALSE(defaults.setString("k", "\xff\xfe"));
  EXPECT_FALSE(defaults.setString("\xc3", "v"));
  EXPECT_EQ(UserDefaults(file()).stringForKey("k"), "kept");
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
  UserDefaults defaults(file());
  constexpr int kThreads = 8, kKeys = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < kKeys; ++i) {
        const std::string key = "t" + std::to_string(t) + "k" + std::to_string(i);
        // Each of the 200 keys gets its own value: thread 3 writes 3007 under "t3k7". A write lost
        // to another thread's save therefore shows up as a wrong number for that key.
        defaults.setInteger(key, t * 1000 + i);
        defaults.stringForKey("t0k0");  // readers run alongside the writers
      }
    });
  }
  for (auto& th : threads) th.join();
  // Read from the file, so an update that got into memory but was overwritten on disk is noticed.
  UserDefaults reread(file());
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kKeys; ++i) {
      EXPECT_EQ(reread.integerForKey("t" + std::to_string(t) + "k" + std::to_string(i)), t * 1000 + i);
    }
  }
}

TEST_F(UserDefaultsTest, StandardFollowsTheSandboxRoot) {
  testsupport::TempDir other;
  platform::AppFolders::setSandboxRoot(dir_.path());
  ASSERT_TRUE(UserDefaults::standard().setString("kDefaultGuestNickName", "1234"));
  EXPECT_TRUE(fs::exists(dir_.path() / "Library" / "Preferences" / "UserDefaults.json"));
  platform::AppFolders::setSandboxRoot(other.path());
  // standard() is asked for again after each change of root. The value must neither leak into the
  // other sandbox nor be lost when the first one comes back.
  EXPECT_EQ(UserDefaults::standard().stringForKey("kDefaultGuestNickName"), "");
  platform::AppFolders::setSandboxRoot(dir_.path());
  EXPECT_EQ(UserDefaults::standard().stringForKey("kDefaultGuestNickName"), "1234");
}

// Runs only as the child of SurviveARestartOfTheProcess: checks what the parent wrote,
// then writes for the parent to check.
TEST(UserDefaultsChild, DISABLED_ReadThenWrite) {
  const fs::path sandbox = testsupport::childSandbox();
  // Without a sandbox from a parent process there is nothing to check, so running the disabled
  // tests directly skips this one.
  if (sandbox.empty()) GTEST_SKIP();
  platform::AppFolders::setSandboxRoot(sandbox);
  UserDefaults& defaults = UserDefaults::standard();
  EXPECT_EQ(defaults.stringForKey("kDefaultUserCurrentName"), "parent name");
  EXPECT_TRUE(defaults.boolForKey("kInstallationPackageHasUsed"));
  // The parent stored 41; the 42 written below tells the parent that this process both read and
  // saved.
  EXPECT_EQ(defaults.integerForKey("count"), 41);
  EXPECT_TRUE(defaults.setInteger("count", 42));
  EXPECT_TRUE(defaults.removeObjectForKey("kDefaultUserCurrentName"));
  EXPECT_TRUE(defaults.setString("loginTime", "12:34:56"));
}

TEST_F(UserDefaultsTest, SurviveARestartOfTheProcess) {
  platform::AppFolders::setSandboxRoot(dir_.path());
  UserDefaults& defaults = UserDefaults::standard();
  ASSERT_TRUE(defaults.setString("kDefaultUserCurrentName", "parent name"));
  ASSERT_TRUE(defaults.setBool("kInstallationPackageHasUsed", true));
  ASSERT_TRUE(defaults.setInteger("count", 41));

  // The child is a separate process and shares no memory with this one, so it can see the three
  // values only through the file.
  const auto child = testsupport::runChildTest("UserDefaultsChild.DISABLED_ReadThenWrite", dir_.path());
  ASSERT_EQ(child.exitCode, 0) << child.out;
  // An exit code of 0 is not enough: a filter that matches nothing, or a skipped test, also ends
  // with 0. The summary line proves that one test really ran.
  ASSERT_NE(child.out.find("PASSED  ] 1 test"), std::string::npos) << child.out;

  // Opened anew on the file, since the parent's own store was filled before the child made its
  // changes.
  UserDefaults reread(dir_.path() / "Library" / "Preferences" / "UserDefaults.json");
  EXPECT_EQ(reread.integerForKey("count"), 42);
  EXPECT_FALSE(reread.hasKey("kDefaultUserCurrentName"));
  EXPECT_EQ(reread.stringForKey("loginTime"), "12:34:56");
  EXPECT_TRUE(reread.boolForKey("kInstallationPackageHasUsed"));
}

}  // namespace
