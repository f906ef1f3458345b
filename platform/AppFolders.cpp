/*
 * Decides where the application's files live and creates the folders with owner-only access. A
 * standard folder is found by taking the root under the lock, appending the fixed name and
 * creating what is missing. The root is settled on first use or by setSandboxRoot, and resolve
 * checks relative names without touching the disk.
 */
#include "platform/AppFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>

#include "platform/Log.h"
#include "platform/Mutex.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

platform::Mutex gMutex;
std::optional<fs::path> gRoot GUARDED_BY(gMutex);

fs::path defaultRoot() {
  // A variable that is set but empty counts as unset. Without HOME too, the user id keeps
  // different users' folders in the temporary directory apart.
  if (const char* env = std::getenv("KUV_SANDBOX"); env && *env) return fs::absolute(env);
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/kuvkuv";
  return fs::temp_directory_path() / ("kuvkuv-" + std::to_string(::getuid()));
}

fs::path ensure(const fs::path& folder) {
  std::error_code ec;
  AppFolders::createPrivateDirectories(folder, ec);
  if (ec) Log::error("could not create folder %s: %s", folder.c_str(), ec.message().c_str());
  return folder;
}

}  // namespace

void AppFolders::setSandboxRoot(const fs::path& root) {
  std::error_code ec;
  fs::path absolute = fs::absolute(root, ec);
  platform::MutexLock lock(gMutex);
  // If the path cannot be made absolute, it is kept as given.
  gRoot = ec ? root : absolute;
}

fs::path AppFolders::sandboxRoot() {
  platform::MutexLock lock(gMutex);
  // The default is worked out once and kept, so later changes to the environment have no effect.
  if (!gRoot) gRoot = defaultRoot();
  return *gRoot;
}

fs::path AppFolders::library() { return ensure(sandboxRoot() / "Library"); }
fs::path AppFolders::caches() { return ensure(sandboxRoot() / "Library" / "Caches"); }
fs::path AppFolders::documents() { return ensure(sandboxRoot() / "Documents"); }
fs::path AppFolders::temporary() { return ensure(sandboxRoot() / "tmp"); }

std::optional<fs::path> AppFolders::resolve(const fs::path& folder, std::string_view relative) {
  if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
  const fs::path rel{std::string(relative)};
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  bool namesSomething = false;
  for (const fs::path& part : rel) {
    if (part == "..") return std::nullopt;
    // "." and "./" leave the flag unset and are refused, while "./a" passes and becomes folder/a.
    if (!part.empty() && part != ".") namesSomething = true;
  }
  if (!namesSomething) return std::nullopt;
  return (folder / rel).lexically_normal();
}

void AppFolders::createPrivateDirectories(const fs::path& folder, std::error_code& ec) {
  ec.clear();
  fs::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (fs::is_directory(partial, ec)) continue;
    // EEXIST is accepted because another thread or process may create the level between the check
    // and this call.
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      ec = std::error_code(errno, std::generic_category());
      return;
    }
  }
  // Catches a plain file standing at the path, and replaces whatever the loop's checks left in ec.
  if (!fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
}

bool AppFolders::makePrivateFolder(const fs::path& folder) {
  std::error_code ec;
  createPrivateDirectories(folder, ec);
  // mkdir leaves an existing folder's mode alone, so the mode is set here explicitly.
  if (!ec) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  if (ec) {
    Log::error("could not prepare private folder %s: %s", folder.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace platform
