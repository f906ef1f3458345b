// Unpacking archives made by Python's zipfile module: what lands, and what hostile archives
// are refused before anything is written.
#include "foundation/ZipUnpack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TestSupport.h"
#include "support/ZipFixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ZipEntrySpec;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// shows that the file exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file and folder under `root`, relative, sorted.
std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  // With an error code the iterator for a missing root is the end iterator, so a target that was
  // never created counts as empty. Links to folders are listed but not entered.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
    out.push_back(it->path().lexically_relative(root).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ZipUnpackTest : public ::testing::Test {
 protected:
  // Must stay the first member, because the two paths below are built from it during
  // initialization.
  testsupport::TempDir dir;
  fs::path archive = dir.path() / "in.zip";
  // Lies one level below the temporary folder, so an entry that climbs out with a single ../ would
  // land where the tests can look for it.
  fs::path target = dir.path() / "out";

  // Every call uses the same archive path and leaves the target as it is; a test that needs an
  // empty target removes it first. EXPECT is used because ASSERT cannot return from a function
  // with a result.
  ZipUnpackResult unpack(const std::vector<ZipEntrySpec>& entries, const ZipUnpackLimits& limits = {}) {
    EXPECT_TRUE(testsupport::makeZip(archive, entries));
    return unpackZipArchive(archive, target, limits);
  }
};

TEST_F(ZipUnpackTest, FilesAndFoldersLandUnderTheTargetAndReplaceOlderFiles) {
  fs::create_directories(target);
  std::ofstream(target / "1201.gif") << "old";
  // Equal bytes deflate to a small fraction of their size, so this entry grows a lot on unpacking
  // and must still pass the default limits.
  const std::string big(200000, 'x');
  const auto result = unpack({{.name = "1201.gif", .bytes = "GIF89a new"},
                              {.name = "frames/", .bytes = ""},
                              {.name = "frames/a/b.txt", .bytes = big, .deflate = true}});
  ASSERT_TRUE(result.ok()) << result.reason;
  EXPECT_EQ(readFile(target / "1201.gif"), "GIF89a new");
  EXPECT_EQ(readFile(target / "frames/a/b.txt"), big);
  // Only files are reported, in archive order; the entry for the folder frames/ is not. The folder
  // a has no entry of its own and is created for its file.
  EXPECT_EQ(result.files, (std::vector<std::string>{"1201.gif", "frames/a/b.txt"}));
}

TEST_F(ZipUnpackTest, HostileEntriesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    ZipEntrySpec hostile;
    ZipUnpackOutcome outcome;
  };
  // Names are judged by rules that do not depend on the platform: drive letters and backslashes
  // are refused everywhere. In ok/../../ the first step up only cancels ok, and the second leaves
  // the target.
  const std::vector<Case> cases = {
      {{.name = "../escaped.txt", .bytes = "x"}, ZipUnpackOutcome::kRefusedEntry},
      {{.name = "ok/../../escaped.txt", .bytes = "x"}, ZipUnpackOutcome::kRefusedEntry},
      {{.name = "/tmp/absolute.txt", .bytes = "x"}, ZipUnpackOutcome::kRefusedEntry},
      {{.name = "C:escaped.txt", .bytes = "x"}, ZipUnpackOutcome::kRefusedEntry},
      {{.name = "dir\\..\\escaped.txt", .bytes = "x"}, ZipUnpackOutcome::kRefusedEntry},
      {{.name = "link", .bytes = "/etc/passwd", .symlink = true}, ZipUnpackOutcome::kRefusedEntry},
      {{.name = std::string(300, 'n'), .bytes = "x"}, ZipUnpackOutcome::kRefusedEntry},
      // A header that admits a huge size is refused on its word.
      {{.name = "bomb.bin", .bytes = "x", .sizeClaim = 0x7fffffff}, ZipUnpackOutcome::kTooLarge},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that the empty tree below speaks for this archive alone.
    fs::remove_all(target);
    // The good entry comes first: it must not be written either.
    const auto result = unpack({{.name = "first.gif", .bytes = "GIF"}, c.hostile});
    EXPECT_EQ(result.outcome, c.outcome) << c.hostile.name;
    EXPECT_TRUE(tree(target).empty()) << c.hostile.name;
    // Both ../ names, resolved against the target, point to this path, which the check of the
    // target's own tree would not see.
    EXPECT_FALSE(fs::exists(dir.path() / "escaped.txt"));
  }
}

TEST_F(ZipUnpackTest, LimitsOnCountsAndInflatedBytesHold) {
  ZipUnpackLimits limits;
  // One fewer than the three entries below, whose sizes are far under any byte limit, so only the
  // count can refuse them.
  limits.maxEntries = 2;
  EXPECT_EQ(
      unpack({{.name = "a", .bytes = "1"}, {.name = "b", .bytes = "2"}, {.name = "c", .bytes = "3"}}, limits).outcome,
      ZipUnpackOutcome::kTooLarge);
  // A header that understates its size is caught by the bytes themselves.
  limits = {};
  // The claimed 10 bytes pass this limit, but 5000 come out of the data. The test asks only that
  // unpacking fails, not with which outcome.
  limits.maxEntryBytes = 1000;
  fs::remove_all(target);
  const auto lying =
      unpack({{.name = "small.bin", .bytes = std::string(5000, 'z'), .deflate = true, .sizeClaim = 10}}, limits);
  EXPECT_NE(lying.outcome, ZipUnpackOutcome::kUnpacked);
}

TEST_F(ZipUnpackTest, BrokenArchivesAndChecksumsFail) {
  std::ofstream(archive) << "not a zip at all";
  EXPECT_EQ(unpackZipArchive(archive, target).outcome, ZipUnpackOutcome::kCannotOpen);
  EXPECT_EQ(unpackZipArchive(dir.path() / "missing.zip", target).outcome, ZipUnpackOutcome::kCannotOpen);
  // This archive opens; it is the entry's checksum that disagrees with its bytes, hence an outcome
  // different from the two above.
  EXPECT_EQ(unpack({{.name = "a.gif", .bytes = "GIF89a", .flipCrc = true}}).outcome, ZipUnpackOutcome::kBroken);
}

TEST_F(ZipUnpackTest, ALinkAlreadyInTheTargetIsNeitherFollowedNorWrittenThrough) {
  const fs::path elsewhere = dir.path() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directories(target);
  // If this link were followed, frames/a.txt would be written into the other folder although its
  // name looks harmless.
  fs::create_directory_symlink(elsewhere, target / "frames");
  // The link dangles, since victim.txt does not exist. Writing through it would create the file,
  // and the check of the other folder would find it.
  fs::create_symlink(elsewhere / "victim.txt", target / "1201.gif");
  EXPECT_EQ(unpack({{.name = "frames/a.txt", .bytes = "x"}}).outcome, ZipUnpackOutcome::kRefusedEntry);
  EXPECT_TRUE(tree(elsewhere).empty());
  // A file whose place is a link replaces the link; the link's target is not touched.
  ASSERT_TRUE(unpack({{.name = "1201.gif", .bytes = "GIF"}}).ok());
  // Reading a file follows links, so the content alone could not tell a replaced link from one
  // that was written through.
  EXPECT_FALSE(fs::is_symlink(target / "1201.gif"));
  EXPECT_EQ(readFile(target / "1201.gif"), "GIF");
  EXPECT_TRUE(tree(elsewhere).empty());
}

}  // namespace
