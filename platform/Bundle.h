#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Mutex.h"

namespace platform {

// The application's read-only resource folder and its info values (Info.json: a JSON
// object of texts such as "CFBundleVersion", "CFBundleDisplayName", "oemid").
// Safe from any thread.
class Bundle {
 public:
  // A bundle over `resourcePath`; Info.json is read at once.
  explicit Bundle(std::filesystem::path resourcePath);
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  // The application's bundle, created on first use over $KUV_RESOURCES when set, else
  // the repository's resources/ folder.
  static Bundle& mainBundle();

  // Points this bundle at another folder and reads its Info.json anew (tests use it).
  void setResourcePath(std::filesystem::path resourcePath);
  std::filesystem::path resourcePath() const;

  // The path of the regular file "name.ext" ("name" when `ext` is empty) inside the
  // folder; `name` may hold subfolders. Nothing when the file is missing or the name
  // would leave the folder.
  std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view ext) const;

  // The bytes of that resource; nothing when it is missing or unreadable.
  std::optional<std::vector<uint8_t>> dataForResource(std::string_view name, std::string_view ext) const;

  // The info value under `key` as text; "" when it is absent or not a text.
  std::string infoValue(const std::string& key) const;

 private:
  void load() REQUIRES(mutex_);
  mutable platform::Mutex mutex_;
  std::filesystem::path path_ GUARDED_BY(mutex_);
  std::map<std::string, std::string> info_ GUARDED_BY(mutex_);
};

}  // namespace platform
