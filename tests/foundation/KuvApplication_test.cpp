/*
 * Runs the application's folder, channel, device identifier and skin lookups against real files in
 * a temporary directory. The fixture points both the app's sandbox and the main bundle there, so
 * each test lays out the files it needs and then calls the code that reads them. The reachability
 * test needs no files and uses a fake network instead.
 */
#include "foundation/KuvApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/KuvDevice.h"
#include "foundation/KuvSkinManager.h"
#include "foundation/MD5Extended.h"
#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/FakeReachability.h"
#include "platform/graphics/Image.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Googletest builds a new fixture for each test, so each one gets its own TempDir. The bundle is
// shared by the whole process; its path must therefore be saved before it is redirected and put
// back in TearDown, or later tests would look inside a folder that is gone.
class KuvApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AppFolders::setSandboxRoot(sandbox.path() / "box");
    packaged = platform::Bundle::mainBundle().resourcePath();
    fs::create_directories(package());
    platform::Bundle::mainBundle().setResourcePath(package());
    // The device identifier outlives a single call, so it is reset on both sides of a test to keep
    // one test's value out of the next.
    KuvDevice::resetForTesting();
  }
  void TearDown() override {
    platform::Bundle::mainBundle().setResourcePath(packaged);
    KuvDevice::resetForTesting();
  }
  fs::path package() const { return sandbox.path() / "package"; }
  testsupport::TempDir sandbox;
  fs::path packaged;
};

TEST_F(KuvApplicationTest, ChannelIdFromPackagedFile) {
  EXPECT_EQ(KuvApplication::channelId(), "0");
  const struct {
    std::string content;
    std::string channel;
  } cases[] = {{"12:abc", "12"}, {"7", "7"}, {std::string("\xff\xfe", 2), "-1"}};
  // The number before the colon is the channel, a missing file gives "0", and bytes that are not
  // text give "-1". Each pass expects a new answer, so the file has to be read again on every
  // call.
  for (const auto& c : cases) {
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // channelId reads it.
    std::ofstream(package() / "sourceid.dat", std::ios::binary | std::ios::trunc) << c.content;
    EXPECT_EQ(KuvApplication::channelId(), c.channel) << c.content;
  }
}

TEST_F(KuvApplicationTest, PrivateDocumentsReplacesAPlainFile) {
  const fs::path lib = sandbox.path() / "box/Library";
  fs::create_directories(lib);
  // A plain file occupies the name where a folder is needed; asking for the path must replace it
  // with a directory.
  std::ofstream(lib / "PrivateDocuments") << "file";
  EXPECT_EQ(KuvApplication::offlineDataPath(), (lib / "PrivateDocuments").string());
  EXPECT_TRUE(fs::is_directory(lib / "PrivateDocuments"));
  EXPECT_TRUE(fs::is_directory(KuvApplication::upLoadVideoDataPath()));
  EXPECT_TRUE(fs::is_directory(KuvApplication::userInfoPath()));
}

TEST_F(KuvApplicationTest, DeviceIdIsKeptAndAForgedFileIsReplaced) {
  const std::string id = KuvDevice::uniqueGlobalDeviceIdentifier();
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Resetting stands in for a restart: the same identifier can then come only from what was
  // stored.
  KuvDevice::resetForTesting();
  EXPECT_EQ(KuvDevice::uniqueGlobalDeviceIdentifier(), id);  // the next launch keeps it

  const fs::path file = fs::path(KuvApplication::userInfoPath()) / "id1.spdat";
  // The digest here does not belong to the identifier beside it, so the entry must be rejected.
  // The check at the end shows that the replacement is stored along with its own MD5.
  std::ofstream(file, std::ios::trunc) << R"(["00000000000000000000000000000000","forged"])";
  KuvDevice::resetForTesting();
  const std::string fresh = KuvDevice::uniqueGlobalDeviceIdentifier();
  EXPECT_NE(fresh, "forged");
  std::ifstream in(file);
  std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(stored.find(md5Hash(fresh)), std::string::npos);
}

TEST_F(KuvApplicationTest, SkinImagePaths) {
  fs::create_directories(package() / "Pack.bundle");
  // Only the lookup is tested, so the content need not be a picture.
  for (const char* file : {"tab_home@2x.png", "bg@2x.jpg", "icon@2x.png", "Pack.bundle/arrow@2x.png"}) {
    std::ofstream(package() / file) << "x";
  }
  auto& skins = KuvSkinManager::sharedManager();
  // The lookup fills in what the name lacks: "tab_home" gains "@2x.png", "bg.jpg" gains "@2x"
  // before its extension, and "icon@2x" gains just ".png".
  EXPECT_EQ(skins.imagePathWithNamed("tab_home"), (package() / "tab_home@2x.png").string());
  EXPECT_EQ(skins.imagePathWithNamed("bg.jpg"), (package() / "bg@2x.jpg").string());
  EXPECT_EQ(skins.imagePathWithNamed("icon@2x"), (package() / "icon@2x.png").string());
  EXPECT_EQ(skins.imagePathWithNamed("Pack.bundle/arrow"), (package() / "Pack.bundle/arrow@2x.png").string());
  EXPECT_FALSE(skins.imagePathWithNamed("missing").has_value());
  // This would resolve to an existing picture, but a name that climbs out with ".." is refused.
  EXPECT_FALSE(skins.imagePathWithNamed("../package/tab_home").has_value());
}

TEST_F(KuvApplicationTest, SkinImagesAreDecodedFromThePackage) {
  const uint8_t red[] = {255, 0, 0, 255, 255, 0, 0, 255};
  ASSERT_TRUE(platform::graphics::Image::fromRGBA(2, 1, red, 1)->writePNG(package() / "badge@2x.png"));
  std::ofstream(package() / "broken@2x.png") << "not a picture";
  auto& skins = KuvSkinManager::sharedManager();
  const auto badge = skins.imageNamed("badge");
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->pixelWidth(), 2);
  // The scale comes from the "@2x" in the file name, while pixelWidth still counts stored pixels.
  EXPECT_EQ(badge->scale(), 2);
  EXPECT_EQ(badge->pixelAt(1, 0), (platform::graphics::Color{1, 0, 0, 1}));
  EXPECT_NE(skins.imageNamed("badge"), badge);  // decoded anew, no cache
  // "broken" exists but cannot be decoded; the last three would reach the good badge only through
  // ".." or a leading slash.
  for (const char* name : {"broken", "missing", "../package/badge", "/badge", "a/../badge"}) {
    EXPECT_FALSE(skins.imageNamed(name)) << name;
  }
}

}  // namespace

namespace {

TEST(KuvDeviceTest, ReachabilityStatusKinds) {
  platform::FakeReachability network(platform::NetworkStatus::NotReachable);
  // The returned codes are 0 for WiFi, 1 for WWAN and 2 for no connection, so zero means
  // connected.
  EXPECT_EQ(KuvDevice::getReachabilityStatus(), 2);
  network.setStatus(platform::NetworkStatus::ReachableViaWiFi);
  EXPECT_EQ(KuvDevice::getReachabilityStatus(), 0);
  network.setStatus(platform::NetworkStatus::ReachableViaWWAN);
  EXPECT_EQ(KuvDevice::getReachabilityStatus(), 1);
}

// The fixture is visible here because all unnamed namespaces in one translation unit are the same
// namespace.
TEST_F(KuvApplicationTest, CleaningAFolderAnswersTheSizesItRemoved) {
  const fs::path folder = sandbox.path() / "clean";
  fs::create_directories(folder);
  std::ofstream(folder / "a") << "12345";
  std::ofstream(folder / "b") << "123";
  // The answer is the sum in bytes, 5 + 3 = 8. The folder itself must survive, since is_empty
  // throws for a missing path.
  EXPECT_EQ(KuvApplication::cleanDirectoryComponents(folder.string()), 8u);
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_FALSE(KuvApplication::removeFileAtPath((folder / "a").string()));
  EXPECT_EQ(KuvApplication::sizeOfFilePath((folder / "a").string()), 0u);
}

}  // namespace
