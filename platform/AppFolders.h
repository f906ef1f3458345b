#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The application's sandbox: one root folder holding Library, Library/Caches, Documents
// and tmp. The root is process-wide; the app keeps the default, tests point it at a
// temporary folder. Every call is safe from any thread.
class AppFolders {
 public:
  AppFolders() = delete;

  // Moves the sandbox to `root` (made absolute). Stores that live in the sandbox
  // (UserDefaults::standard(), Keychain::standard(), Device) follow on their next use.
  static void setSandboxRoot(const std::filesystem::path& root);

  // The sandbox root: the one set last, else $KUV_SANDBOX, else ~/.local/share/kuvkuv.
  // Not created by this call.
  static std::filesystem::path sandboxRoot();

  // The standard folders, each created (with its parents) when missing. When creation
  // fails the path is still returned and the failure is logged.
  static std::filesystem::path library();
  static std::filesystem::path caches();  // Library/Caches
  static std::filesystem::path documents();
  static std::filesystem::path temporary();  // tmp

  // `folder` / `relative` when `relative` names something strictly inside `folder`:
  // nothing when it is empty, absolute, contains a ".." component or a NUL byte, or
  // names the folder itself. The check is on the text only (no symlinks are resolved),
  // so it is meant for names that come from outside (packets, replies, archives).
  static std::optional<std::filesystem::path> resolve(const std::filesystem::path& folder, std::string_view relative);

  // Creates each missing level of `folder` with mode 0700 (existing levels stay as they are).
  static void createPrivateDirectories(const std::filesystem::path& folder, std::error_code& ec);
  // Creates `folder` (with its parents) and gives it mode 0700, also when it existed.
  // Returns false when that fails.
  static bool makePrivateFolder(const std::filesystem::path& folder);
};

}  // namespace platform
