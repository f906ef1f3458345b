/*
 * Checks that AtomicFile replaces a file as a whole or leaves it as it was, and that reads return
 * either the full content or nothing. Each test works in its own temporary directory, so leftovers
 * can be found by counting entries.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::AtomicFile;

TEST(AtomicFile, WriteReplacesWholeFileWithTheGivenModeAndLeavesNoTemporaryFile) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "store.json";
  // The explicit length keeps the bytes after the NUL. The content is also shorter than the first
  // version, so remains of the old text would show.
  const std::string binary("a\0b\xff", 4);
  ASSERT_TRUE(AtomicFile::write(file, "a much longer first version of the file", 0644));
  EXPECT_EQ(testsupport::permissionsOf(file), 0644u);
  ASSERT_TRUE(AtomicFile::write(file, binary, 0600));
  EXPECT_EQ(AtomicFile::read(file), binary);
  EXPECT_EQ(testsupport::permissionsOf(file), 0600u);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  // A temporary file left beside the target would make this 2.
  EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailedWriteKeepsTheOldFile) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "store.json";
  ASSERT_TRUE(AtomicFile::write(file, "old"));
  EXPECT_FALSE(AtomicFile::write(dir.path() / "missing-folder" / "store.json", "new"));
  // A folder in the file's place cannot be renamed over.
  fs::create_directory(dir.path() / "taken");
  // With a file inside, the folder is not empty and cannot be replaced as an empty one might be.
  std::ofstream(dir.path() / "taken" / "inside") << "x";
  EXPECT_FALSE(AtomicFile::write(dir.path() / "taken", "new"));
  EXPECT_EQ(AtomicFile::read(file), "old");
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
}

TEST(AtomicFile, ReadRefusesMissingFoldersAndOversizedFiles) {
  testsupport::TempDir dir;
  const fs::path file = dir.path() / "f";
  ASSERT_TRUE(AtomicFile::write(file, "12345"));
  EXPECT_EQ(AtomicFile::read(file, 5), "12345");
  // The limit is inclusive, and a file above it is refused, not cut to 4 bytes.
  EXPECT_FALSE(AtomicFile::read(file, 4));
  EXPECT_FALSE(AtomicFile::read(dir.path() / "none"));
  EXPECT_FALSE(AtomicFile::read(dir.path()));
  ASSERT_TRUE(AtomicFile::write(dir.path() / "empty", ""));
  // An empty file gives an empty text, which differs from no result.
  EXPECT_EQ(AtomicFile::read(dir.path() / "empty"), "");
}

}  // namespace
