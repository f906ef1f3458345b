/*
 * Checks how Bundle finds resource files, reads their bytes and looks up texts in Info.json. The
 * fixture builds a small resource folder in a temporary directory, and most tests open a Bundle on
 * it; one test reads the repository's own resources through the shared main bundle. Later tests
 * look at refused names and at a switch to another folder.
 */
#include "platform/Bundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Bundle;

// Makes the parent folders first, so callers can name files in new subfolders. The stream is a
// temporary that closes at the end of its statement, so the file is complete on return.
void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class BundleTest : public ::testing::Test {
 protected:
  BundleTest() {
    folder_ = dir_.path() / "resources";
    writeFile(folder_ / "Info.json", R"({"CFBundleVersion": "2.3.4", "oemid": "77", "count": 5})");
    writeFile(folder_ / "tab_home@2x.png", std::string("\x89PNG\0\x01", 6));
    writeFile(folder_ / "sourceid.dat", "12:abc");
    writeFile(folder_ / "skins" / "bg@2x.jpg", "jpeg");
    writeFile(folder_ / "noext", "plain");
    // A folder with a resource's name, to show that only files are found.
    fs::create_directories(folder_ / "adir.png");
    // This file really exists beside the resource folder, so a name leading to it is refused for
    // escaping and not for being absent.
    writeFile(dir_.path() / "outside.txt", "secret");
  }
  testsupport::TempDir dir_;
  fs::path folder_;
};

TEST(BundleMain, ReadsTheRepositoryInfoValues) {
  const Bundle& bundle = Bundle::mainBundle();
  EXPECT_EQ(bundle.resourcePath(), testsupport::sourceDir() / "resources");
  EXPECT_EQ(bundle.infoValue("CFBundleVersion"), "1.0.0");
  EXPECT_EQ(bundle.infoValue("CFBundleDisplayName"), "KuvKuv");
  EXPECT_EQ(bundle.infoValue("oemid"), "1001");
}

TEST_F(BundleTest, FindsAndReadsResourcesByNameAndType) {
  Bundle bundle(folder_);
  // The "@2x" is part of the name the caller gives; plain "tab_home" finds nothing.
  EXPECT_EQ(bundle.pathForResource("tab_home@2x", "png"), folder_ / "tab_home@2x.png");
  EXPECT_EQ(bundle.pathForResource("skins/bg@2x", "jpg"), folder_ / "skins" / "bg@2x.jpg");
  // An empty type adds no dot.
  EXPECT_EQ(bundle.pathForResource("noext", ""), folder_ / "noext");
  const auto png = bundle.dataForResource("tab_home@2x", "png");
  ASSERT_TRUE(png);
  EXPECT_EQ(*png, (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0, 1}));
  const auto channel = bundle.dataForResource("sourceid", "dat");
  ASSERT_TRUE(channel);
  EXPECT_EQ(std::string(channel->begin(), channel->end()), "12:abc");
}

TEST_F(BundleTest, MissingFoldersAndEscapingNamesGiveNothing) {
  Bundle bundle(folder_);
  // The last pair tries to escape through the type instead of the name.
  const std::pair<std::string, std::string> refused[] = {
      {"tab_home", "png"},
      {"nothing", "dat"},
      {"adir", "png"},
      {"../outside", "txt"},
      {"skins/../../outside", "txt"},
      {"/etc/passwd", ""},
      {"", ""},
      {"tab_home@2x", "png/../../outside.txt"},
  };
  for (const auto& [name, ext] : refused) {
    EXPECT_FALSE(bundle.pathForResource(name, ext)) << name << " . " << ext;
    EXPECT_FALSE(bundle.dataForResource(name, ext)) << name << " . " << ext;
  }
}

TEST_F(BundleTest, InfoValuesAreTextsOnlyAndFollowTheFolder) {
  Bundle bundle(folder_);
  EXPECT_EQ(bundle.infoValue("CFBundleVersion"), "2.3.4");
  EXPECT_EQ(bundle.infoValue("oemid"), "77");
  EXPECT_EQ(bundle.infoValue("count"), "");  // not a text
  EXPECT_EQ(bundle.infoValue("CFBundleDisplayName"), "");

  const fs::path other = dir_.path() / "other";
  writeFile(other / "Info.json", "{ not json");
  bundle.setResourcePath(other);
  // The value read from the first folder must not survive the switch, and a file that does not
  // parse gives empty texts.
  EXPECT_EQ(bundle.infoValue("CFBundleVersion"), "");
  EXPECT_FALSE(bundle.pathForResource("sourceid", "dat"));
}

}  // namespace
