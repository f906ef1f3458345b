/*
 * Checks how AppFolders turns relative names into paths, lays out the sandbox and sets folder
 * modes. Name resolving is tested on paths alone, while the folder tests work on the real file
 * system below a temporary directory. The sandbox root is static state shared by the whole
 * process, so each test that reads it sets it first.
 */
#include "platform/AppFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::AppFolders;

struct ResolveCase {
  std::string relative;
  const char* expected;  // relative to the folder; nullptr when refused
};

TEST(AppFolders, ResolveKeepsNamesInsideTheirFolder) {
  const fs::path folder = "/sandbox/Library";
  // Any ".." component is refused, even in "a/../b", which would end up inside the folder; "..."
  // and "..a" are ordinary names. Names that mean the folder itself, such as "." and "./", are
  // refused too. The last case needs its explicit length, or the text would end at the NUL.
  const ResolveCase cases[] = {
      {"a.txt", "a.txt"},
      {"sub/b@2x.png", "sub/b@2x.png"},
      {"./a", "a"},
      {"a//b", "a/b"},
      {"a/./b/", "a/b/"},
      {"...", "..."},
      {"..a", "..a"},
      {"a..", "a.."},
      {"", nullptr},
      {".", nullptr},
      {"./", nullptr},
      {"..", nullptr},
      {"../x", nullptr},
      {"a/../b", nullptr},
      {"a/..", nullptr},
      {"a/b/../../../etc", nullptr},
      {"/etc/passwd", nullptr},
      {"//etc", nullptr},
      {std::string("a\0b", 3), nullptr},
  };
  for (const auto& c : cases) {
    const auto got = AppFolders::resolve(folder, c.relative);
    if (c.expected == nullptr) {
      EXPECT_FALSE(got) << "'" << c.relative << "' gave " << got.value_or("");
    } else {
      ASSERT_TRUE(got) << "'" << c.relative << "' refused";
      // Paths compare component by component, so the trailing slash of "a/b/" counts.
      EXPECT_EQ(*got, folder / c.expected) << c.relative;
    }
  }
}

TEST(AppFolders, StandardFoldersAreMadeUnderTheSandboxRoot) {
  testsupport::TempDir dir;
  const fs::path root = dir.path() / "sandbox";
  AppFolders::setSandboxRoot(root);
  EXPECT_EQ(AppFolders::sandboxRoot(), root);
  EXPECT_FALSE(fs::exists(root));  // nothing is made until a folder is asked for
  EXPECT_EQ(AppFolders::library(), root / "Library");
  EXPECT_EQ(AppFolders::caches(), root / "Library" / "Caches");
  EXPECT_EQ(AppFolders::documents(), root / "Documents");
  EXPECT_EQ(AppFolders::temporary(), root / "tmp");
  // Each of these was asked for above, so by now they must exist on disk.
  for (const char* sub : {"Library", "Library/Caches", "Documents", "tmp"}) {
    EXPECT_TRUE(fs::is_directory(root / sub)) << sub;
  }
}

TEST(AppFolders, RelativeRootIsMadeAbsolute) {
  AppFolders::setSandboxRoot("relative/sandbox");
  EXPECT_EQ(AppFolders::sandboxRoot(), fs::current_path() / "relative/sandbox");
}

TEST(AppFolders, PrivateFolderGetsMode0700EvenWhenItExisted) {
  testsupport::TempDir dir;
  const fs::path fresh = dir.path() / "a" / "fresh";
  const fs::path existing = dir.path() / "existing";
  fs::create_directory(existing);
  ::chmod(existing.c_str(), 0755);
  const mode_t old = ::umask(0);  // the folder's mode must not depend on the umask
  const bool madeFresh = AppFolders::makePrivateFolder(fresh);
  const bool madeExisting = AppFolders::makePrivateFolder(existing);
  ::umask(old);
  // Checked only after the umask is restored, because a failed ASSERT returns at once and would
  // leave the whole process with umask 0.
  ASSERT_TRUE(madeFresh);
  ASSERT_TRUE(madeExisting);
  for (const auto& path : {fresh, existing}) {
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type but keeps the setuid, setgid and sticky bits, so those must be
    // clear as well.
    EXPECT_EQ(st.st_mode & 07777, 0700u) << path;
  }
}

}  // namespace
