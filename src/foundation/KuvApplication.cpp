/*
 * Resolves sandbox folders, reads identity values from the bundle, and measures or deletes files.
 * The getters for folders under the library folder try to create and mark them on each call, while
 * the document, cache and temporary getters just return what AppFolders gives. The product id is
 * the only state kept between calls, and a mutex guards it.
 */
#include "foundation/KuvApplication.h"

#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/Log.h"
#include "platform/Mutex.h"

namespace fs = std::filesystem;

namespace {

std::string privateDocumentsPath() {
  const fs::path path = platform::AppFolders::library() / "PrivateDocuments";
  std::error_code ec;
  // symlink_status looks at a link itself while is_directory follows it, so a link to a folder is
  // kept, but a plain file or dangling link is removed to let the folder be created in its place.
  if (fs::exists(fs::symlink_status(path, ec)) && !fs::is_directory(path, ec)) fs::remove(path, ec);
  KuvApplication::createPathIfNecessary(path.string(), true);
  return path.string();
}

}  // namespace

// The sandbox has no backup service; the mark is kept as an extended attribute where the
// file system allows it.
bool KuvApplication::urlShouldSkipBackup(const std::string& path, bool skip) {
  const char* name = "user.com.apple.MobileBackup";
  if (skip) {
    const char one = 1;
    // With flags 0 the attribute is created or replaced, so marking a path twice succeeds.
    return setxattr(path.c_str(), name, &one, 1, 0) == 0;
  }
  // Unmarking a path that has no mark fails with ENODATA, which counts as success because the
  // wanted state already holds.
  return removexattr(path.c_str(), name) == 0 || errno == ENODATA;
}

bool KuvApplication::createPathIfNecessary(const std::string& path, bool skipBackup) {
  std::error_code ec;
  bool ok = fs::exists(fs::symlink_status(path, ec));
  if (!ok) {
    platform::AppFolders::createPrivateDirectories(path, ec);
    ok = !ec;
  }
  // The mark is renewed even when the path already existed, and a failure here does not change the
  // result.
  if (skipBackup) urlShouldSkipBackup(path, true);
  return ok;
}

std::string KuvApplication::userInfoPath() {
  const std::string path = (platform::AppFolders::library() / "UserInfo").string();
  createPathIfNecessary(path, true);
  return path;
}

std::string KuvApplication::offlineDataPath() { return privateDocumentsPath(); }

std::string KuvApplication::upLoadVideoDataPath() {
  const std::string path = privateDocumentsPath() + "/UploadVideo";
  createPathIfNecessary(path, true);
  return path;
}

std::string KuvApplication::documentPath() { return platform::AppFolders::documents().string(); }
std::string KuvApplication::cachesPath() { return platform::AppFolders::caches().string(); }
std::string KuvApplication::temporaryPath() { return platform::AppFolders::temporary().string(); }

std::string KuvApplication::channelId() {
  const auto bytes = platform::Bundle::mainBundle().dataForResource("sourceid", "dat");
  if (!bytes) return "0";
  std::string text(bytes->begin(), bytes->end());
  // Only valid UTF-8 counts as text.
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the sequence length: 0xE4 >> 4 is 0xE, so n is 3 and two
    // continuation bytes must follow. A stray continuation byte gives 0.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return "-1";
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return "-1";
    }
    i += n;
  }
  return text.substr(0, text.find(':'));
}

namespace {
platform::Mutex g_productMutex;
std::optional<std::string> g_productId GUARDED_BY(g_productMutex);
}  // namespace

std::string KuvApplication::productId() {
  platform::MutexLock lock(g_productMutex);
  // An empty optional means not yet read, so an earlier setProductId wins over the bundle value,
  // and an empty "oemid" is not looked up again.
  if (!g_productId) g_productId = platform::Bundle::mainBundle().infoValue("oemid");
  return *g_productId;
}

void KuvApplication::setProductId(const std::string& productId) {
  platform::MutexLock lock(g_productMutex);
  g_productId = productId;
}

std::string KuvApplication::productVersion() { return platform::Bundle::mainBundle().infoValue("CFBundleVersion"); }
std::string KuvApplication::displayName() { return platform::Bundle::mainBundle().infoValue("CFBundleDisplayName"); }

bool KuvApplication::removeFileAtPath(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return false;
  // On an error remove_all returns the largest uintmax_t, which is above 0, so ec must be checked
  // as well.
  return fs::remove_all(path, ec) > 0 && !ec;
}

uint64_t KuvApplication::sizeOfFilePath(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<uint64_t>(size);
}

uint64_t KuvApplication::cleanDirectoryComponents(const std::string& folder) {
  uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = folder + "/" + it->path().filename().string();
    total += sizeOfFilePath(entry);
    removeFileAtPath(entry);
  }
  return total;
}

double KuvApplication::getFreeDiskSpaceInBytes() {
  std::error_code ec;
  const auto info = fs::space(documentPath(), ec);
  if (ec) {
    platform::Log::warn("Error Obtaining System Memory Info: Domain");
    return 0;
  }
  return static_cast<double>(info.available);
}
