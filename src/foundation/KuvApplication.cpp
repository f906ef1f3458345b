#include "foundation/KuvApplication.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
fs::path sandbox() {
  const char* root = std::getenv("KUV_SANDBOX");
  return root && *root ? fs::path(root) : fs::current_path() / "sandbox";
}
}  // namespace

bool KuvApplication::createPathIfNecessary(const std::string& path, bool /*skipBackup*/) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) return true;
  return fs::create_directories(path, ec);
}

std::string KuvApplication::userInfoPath() {
  const std::string path = (sandbox() / "Library" / "UserInfo").string();
  createPathIfNecessary(path, true);
  return path;
}

std::string KuvApplication::offlineDataPath() { return (sandbox() / "Library" / "PrivateDocuments").string(); }
std::string KuvApplication::upLoadVideoDataPath() { return offlineDataPath() + "/UploadVideo"; }
std::string KuvApplication::documentPath() { return (sandbox() / "Documents").string(); }
std::string KuvApplication::cachesPath() { return (sandbox() / "Library" / "Caches").string(); }
std::string KuvApplication::temporaryPath() { return (sandbox() / "tmp").string(); }
std::string KuvApplication::channelId() { return "0"; }
