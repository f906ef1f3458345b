/*
 * Tests the Keychain store through its interface and through the two files it writes, one for the
 * encrypted items and one for the key. Most tests store something with one object and read it with
 * a new one on the same folder, which shows that the data came from disk. Others damage or block
 * the files and check both the result and the captured log, which must not contain the secret. The
 * restart test passes values to a child process and back through the same folder.
 */
#include "platform/Keychain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Keychain;

const std::string kService = "kKuvKuvSavingServerKey";
const std::string kSecret = "pa55-word-WITH-a-long-distinctive-tail";

// A file that cannot be read gives an empty string, so tests that search the bytes first check
// that there are some.
std::string bytesOf(const fs::path& path) { return platform::AtomicFile::read(path).value_or(""); }

// Each test gets its own temporary directory. The Keychains folder inside it is not created here,
// so the store has to do that.
class KeychainTest : public ::testing::Test {
 protected:
  fs::path folder() const { return dir_.path() / "Keychains"; }
  testsupport::TempDir dir_;
};

TEST_F(KeychainTest, ItemsAreKeyedByServiceAndAccount) {
  Keychain keychain(folder());
  EXPECT_FALSE(keychain.get(kService, "kKuvKuvUserAccountKey"));
  ASSERT_TRUE(keychain.set(kService, "kKuvKuvUserAccountKey", "alice"));
  ASSERT_TRUE(keychain.set(kService, "kKuvKuvUserPasswordKey", kSecret));
  ASSERT_TRUE(keychain.set("other", "kKuvKuvUserAccountKey", "bob"));
  ASSERT_TRUE(keychain.set(kService, "kDefaultLoginTokenKey", ""));       // empty differs from none
  ASSERT_TRUE(keychain.set(kService, "kKuvKuvUserAccountKey", "carol"));  // replaces
  EXPECT_EQ(keychain.get(kService, "kKuvKuvUserAccountKey"), "carol");
  EXPECT_EQ(keychain.get(kService, "kKuvKuvUserPasswordKey"), kSecret);
  EXPECT_EQ(keychain.get("other", "kKuvKuvUserAccountKey"), "bob");
  EXPECT_EQ(keychain.get(kService, "kDefaultLoginTokenKey"), "");
  EXPECT_TRUE(keychain.remove(kService, "kKuvKuvUserPasswordKey"));
  // A second remove reports false because the item is already gone.
  EXPECT_FALSE(keychain.remove(kService, "kKuvKuvUserPasswordKey"));
  EXPECT_FALSE(keychain.get(kService, "kKuvKuvUserPasswordKey"));
  EXPECT_EQ(keychain.get(kService, "kKuvKuvUserAccountKey"), "carol");
}

TEST_F(KeychainTest, FreshObjectReadsWhatWasStored) {
  // The explicit length of 10 is needed because the first byte is NUL, which would otherwise end
  // the string at once.
  const std::string binary("\0\xff\n\x01secret", 10);
  {
    Keychain keychain(folder());
    ASSERT_TRUE(keychain.set(kService, "a", kSecret));
    ASSERT_TRUE(keychain.set(kService, "b", binary));
    ASSERT_TRUE(keychain.set(kService, "c", "gone"));
    ASSERT_TRUE(keychain.remove(kService, "c"));
  }
  // The first object is gone by now, so these values can only come from the files.
  Keychain reread(folder());
  EXPECT_EQ(reread.get(kService, "a"), kSecret);
  EXPECT_EQ(reread.get(kService, "b"), binary);
  EXPECT_FALSE(reread.get(kService, "c"));
}

TEST_F(KeychainTest, FilesHoldNoSecretInTheClearAndArePrivate) {
  const mode_t oldMask = ::umask(0);  // modes must not depend on the umask
  {
    Keychain keychain(folder());
    ASSERT_TRUE(keychain.set(kService, "kKuvKuvUserPasswordKey", kSecret));
    ASSERT_TRUE(keychain.set(kService, "kDefaultMeckTokenKey", kSecret + "-meck"));
  }
  ::umask(oldMask);
  Keychain keychain(folder());
  const fs::path items = keychain.itemsFile();
  const fs::path key = keychain.keyFile();
  EXPECT_EQ(items.parent_path(), folder());
  EXPECT_EQ(key.parent_path(), folder());
  EXPECT_EQ(testsupport::permissionsOf(folder()), 0700u);
  EXPECT_EQ(testsupport::permissionsOf(items), 0600u);
  EXPECT_EQ(testsupport::permissionsOf(key), 0600u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{items.filename(), key.filename()}));  // no leftovers

  const std::string itemBytes = bytesOf(items);
  ASSERT_FALSE(itemBytes.empty());
  // The key file holds exactly 32 raw bytes, so a hex or base64 form would fail here.
  EXPECT_EQ(bytesOf(key).size(), 32u);
  for (const auto& file : {items, key}) {
    const std::string bytes = bytesOf(file);
    // Searching for the first 8 characters also catches a secret that was stored only in part.
    EXPECT_EQ(bytes.find(kSecret.substr(0, 8)), std::string::npos) << file;
    EXPECT_EQ(bytes.find("kKuvKuvUserPasswordKey"), std::string::npos) << file;
  }
}

TEST_F(KeychainTest, IndependentAesGcmReaderRecoversTheItems) {
  {
    Keychain keychain(folder());
    ASSERT_TRUE(keychain.set(kService, "kDefaultLoginTokenKey", kSecret));
  }
  // The bytes are taken before the next set, which rewrites the file.
  const std::string first = bytesOf(Keychain(folder()).itemsFile());
  Keychain keychain(folder());
  ASSERT_TRUE(keychain.set(kService, "kDefaultLoginTokenKey", kSecret));  // same content again
  const std::string second = bytesOf(keychain.itemsFile());
  // The nonce takes 12 bytes after a 5-byte header. Reusing one with the same key would break
  // AES-GCM, so even identical content must be written with a new one.
  EXPECT_NE(first.substr(5, 12), second.substr(5, 12));  // a fresh nonce per write

  // The decryption is done outside the C++ code, so a mistake made alike in writing and reading
  // cannot hide.
  const auto out = testsupport::runPython("platform/keychain_decrypt.py",
                                          {keychain.itemsFile().string(), keychain.keyFile().string()});
  ASSERT_EQ(out.exitCode, 0) << out.out;
  // One line is expected per item: service, account and value in hex, separated by spaces. The 21
  // is the length of the account name.
  const std::string expected = testsupport::toHex(kService.data(), kService.size()) + " " +
                               testsupport::toHex("kDefaultLoginTokenKey", 21) + " " +
                               testsupport::toHex(kSecret.data(), kSecret.size()) + "\n";
  EXPECT_EQ(out.out, expected);
}

TEST_F(KeychainTest, DamagedFilesReadAsEmptyAndAreReportedWithoutValues) {
  {
    Keychain keychain(folder());
    ASSERT_TRUE(keychain.set(kService, "kKuvKuvUserPasswordKey", kSecret));
  }
  const fs::path items = folder() / "Keychain.dat";
  const fs::path key = folder() / "Keychain.key";
  const std::string good = bytesOf(items);
  const std::string goodKey = bytesOf(key);
  // A 5-byte header, a 12-byte nonce and a 16-byte tag make 33 bytes, so anything longer holds
  // ciphertext. The offsets damaged below rely on this layout: 0 and 4 fall in the header, 10 in
  // the nonce and 20 in the ciphertext.
  ASSERT_GT(good.size(), 33u);

  struct Damage {
    const char* what;
    std::string items;
    std::string key;
  };
  auto flipped = [](std::string s, size_t at) {
    // XOR with 1 changes the byte whatever its value, and s is a copy, so the good bytes stay
    // intact for the next case.
    s[at] = static_cast<char>(s[at] ^ 0x01);
    return s;
  };
  const Damage cases[] = {
      {"magic", flipped(good, 0), goodKey},
      {"version", flipped(good, 4), goodKey},
      {"nonce", flipped(good, 10), goodKey},
      {"ciphertext", flipped(good, 20), goodKey},
      {"tag", flipped(good, good.size() - 1), goodKey},
      {"truncated", good.substr(0, good.size() - 1), goodKey},
      {"too short", good.substr(0, 20), goodKey},
      {"empty", "", goodKey},
      {"other key", good, flipped(goodKey, 3)},
      {"short key", good, goodKey.substr(0, 31)},
  };
  for (const auto& c : cases) {
    // Both files are written anew for each case, since the set at the end of the previous round
    // replaced them.
    ASSERT_TRUE(platform::AtomicFile::write(items, c.items));
    ASSERT_TRUE(platform::AtomicFile::write(key, c.key));
    // The capture starts before the Keychain exists, so it also catches what is logged while the
    // object is built.
    testsupport::LogCapture log;
    Keychain keychain(folder());
    EXPECT_FALSE(keychain.get(kService, "kKuvKuvUserPasswordKey")) << c.what;
    EXPECT_FALSE(log.lines().empty()) << c.what;
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    // The store works again after the damage: a new write replaces the bad file.
    ASSERT_TRUE(keychain.set(kService, "kKuvKuvUserAccountKey", "alice")) << c.what;
    // A new object proves that the repaired store reached the disk.
    EXPECT_EQ(Keychain(folder()).get(kService, "kKuvKuvUserAccountKey"), "alice") << c.what;
  }
  // A missing key file loses the items too.
  fs::remove(key);
  testsupport::LogCapture log;
  EXPECT_FALSE(Keychain(folder()).get(kService, "kKuvKuvUserAccountKey"));
  EXPECT_TRUE(log.contains("missing"));
}

TEST_F(KeychainTest, SecretsNeverReachTheLog) {
  testsupport::LogCapture log;
  const fs::path blocked = dir_.path() / "blocked";
  // A plain file at the folder's path makes it impossible to create the folder or anything in it.
  std::ofstream(blocked) << "a plain file where the folder should be";
  Keychain keychain(blocked);
  EXPECT_FALSE(keychain.set(kService, "kKuvKuvUserPasswordKey", kSecret));  // cannot be stored
  EXPECT_FALSE(keychain.get(kService, "kKuvKuvUserPasswordKey"));
  // The failure is reported with the service name, which may appear in the log; the value may not.
  EXPECT_TRUE(log.contains(kService));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST_F(KeychainTest, FailedWriteKeepsThePreviousValue) {
  Keychain keychain(folder());
  ASSERT_TRUE(keychain.set(kService, "k", "old"));
  // With the folder replaced by a plain file, neither the set nor the remove can save its change.
  fs::remove_all(folder());
  std::ofstream(folder()) << "blocker";
  testsupport::LogCapture log;
  EXPECT_FALSE(keychain.set(kService, "k", "new"));
  EXPECT_FALSE(keychain.remove(kService, "k"));
  // The files are gone, so "old" comes from the object's memory. A change that could not be saved
  // must not stay there either, or memory and disk would disagree.
  EXPECT_EQ(keychain.get(kService, "k"), "old");
}

TEST_F(KeychainTest, SurvivesAResetOfTheUserDefaults) {
  // The root has to be set before standard() is used, so that the items land in this test's
  // directory.
  platform::AppFolders::setSandboxRoot(dir_.path());
  ASSERT_TRUE(Keychain::standard().set(kService, "kKuvKuvUserAccountKey", "alice"));
  ASSERT_TRUE(platform::UserDefaults::standard().setBool("kInstallationPackageHasUsed", true));
  platform::UserDefaults::standard().reset();
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey("kInstallationPackageHasUsed"));
  EXPECT_EQ(Keychain::standard().get(kService, "kKuvKuvUserAccountKey"), "alice");
  // Opening the folder directly shows where standard() keeps its files.
  EXPECT_EQ(Keychain(dir_.path() / "Library" / "Keychains").get(kService, "kKuvKuvUserAccountKey"), "alice");
}

// Every save has to include the items of the other threads. If two writers each saved their own
// older view, the last one would drop items, and some of the 100 keys would be absent on
// rereading.
TEST_F(KeychainTest, ConcurrentWritersLoseNothing) {
  Keychain keychain(folder());
  constexpr int kThreads = 4, kItems = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&keychain, t] {
      for (int i = 0; i < kItems; ++i) {
        keychain.set(kService, std::to_string(t) + "/" + std::to_string(i), "v" + std::to_string(i));
        // Adds reads of one shared key while the other threads write.
        keychain.get(kService, "0/0");
      }
    });
  }
  for (auto& th : threads) th.join();
  Keychain reread(folder());
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kItems; ++i) {
      EXPECT_EQ(reread.get(kService, std::to_string(t) + "/" + std::to_string(i)), "v" + std::to_string(i));
    }
  }
}

// Runs only as the child of SurvivesARestartOfTheProcess: checks what the parent stored,
// then changes it for the parent to check.
TEST(KeychainChild, DISABLED_ReadThenWrite) {
  const fs::path sandbox = testsupport::childSandbox();
  if (sandbox.empty()) GTEST_SKIP();
  platform::AppFolders::setSandboxRoot(sandbox);
  Keychain& keychain = Keychain::standard();
  EXPECT_EQ(keychain.get(kService, "kDefaultMeckTokenKey"), "meck-from-parent");
  EXPECT_EQ(keychain.get(kService, "kKuvKuvUserPasswordKey"), kSecret);
  // Leaves one changed value and one removed item, so the parent can check both kinds of change.
  EXPECT_TRUE(keychain.set(kService, "kDefaultMeckTokenKey", "meck-from-child"));
  EXPECT_TRUE(keychain.remove(kService, "kKuvKuvUserPasswordKey"));
}

TEST_F(KeychainTest, SurvivesARestartOfTheProcess) {
  platform::AppFolders::setSandboxRoot(dir_.path());
  ASSERT_TRUE(Keychain::standard().set(kService, "kDefaultMeckTokenKey", "meck-from-parent"));
  ASSERT_TRUE(Keychain::standard().set(kService, "kKuvKuvUserPasswordKey", kSecret));

  const auto child = testsupport::runChildTest("KeychainChild.DISABLED_ReadThenWrite", dir_.path());
  ASSERT_EQ(child.exitCode, 0) << child.out;
  // Exit code 0 is not enough, because a child that skipped its test or matched none also returns
  // it. Only a test that really ran is counted as passed here.
  ASSERT_NE(child.out.find("PASSED  ] 1 test"), std::string::npos) << child.out;

  // A new object reads the files as the child left them, whatever standard() still holds from
  // before.
  Keychain reread(dir_.path() / "Library" / "Keychains");
  EXPECT_EQ(reread.get(kService, "kDefaultMeckTokenKey"), "meck-from-child");
  EXPECT_FALSE(reread.get(kService, "kKuvKuvUserPasswordKey"));
}

}  // namespace
