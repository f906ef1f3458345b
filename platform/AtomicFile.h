#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whole-file reads and all-or-nothing writes for small stores (preferences, keychain, ids).
class AtomicFile {
 public:
  AtomicFile() = delete;

  // Replaces `path` with `contents`: writes a temporary file of mode `mode` in the same
  // folder, flushes it to disk and renames it over `path`, so a reader or a crash sees
  // either the old file or the new one, never a mix. The folder must exist. Returns
  // false (and leaves the old file) on any failure.
  static bool write(const std::filesystem::path& path, std::string_view contents, mode_t mode = 0600);

  // The same replacement without waiting for the disk: readers still see the old file or the
  // new one whole, but after a crash the file may be missing or cut short. For caches that
  // detect a damaged entry and fetch it again (downloaded pictures).
  static bool writeUnflushed(const std::filesystem::path& path, std::string_view contents, mode_t mode = 0600);

  // The whole contents of `path`; nothing when it is missing, not a regular file, larger
  // than `maxBytes` or unreadable.
  static std::optional<std::string> read(const std::filesystem::path& path, size_t maxBytes = 16u << 20);

 private:
  static bool replace(const std::filesystem::path& path, std::string_view contents, mode_t mode, bool flush);
};

}  // namespace platform
