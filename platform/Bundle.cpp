/*
 * Finds and reads files in one resource folder and keeps the string values of its Info.json in
 * memory. The constructor and setResourcePath() fill info_ through load(), and infoValue() answers
 * from that map without touching the disk. dataForResource() builds on pathForResource(), which
 * works on a copy of the folder path and so does not hold mutex_ while it looks at files.
 */
#include "platform/Bundle.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Mutex.h"

#ifndef KUV_RESOURCE_DIR
#define KUV_RESOURCE_DIR "resources"
#endif

namespace platform {
namespace fs = std::filesystem;

Bundle::Bundle(fs::path resourcePath) : path_(std::move(resourcePath)) { load(); }

Bundle& Bundle::mainBundle() {
  static Bundle bundle([] {
    const char* env = std::getenv("KUV_RESOURCES");
    // An empty variable counts as unset. The static is initialised once, so later changes to the
    // environment have no effect.
    return fs::path(env && *env ? env : KUV_RESOURCE_DIR);
  }());
  return bundle;
}

void Bundle::setResourcePath(fs::path resourcePath) {
  platform::MutexLock lock(mutex_);
  path_ = std::move(resourcePath);
  load();
}

fs::path Bundle::resourcePath() const {
  platform::MutexLock lock(mutex_);
  return path_;
}

void Bundle::load() {
  // Cleared first, so that a folder without a usable Info.json does not keep the previous folder's
  // values.
  info_.clear();
  const auto text = AtomicFile::read(path_ / "Info.json", 1u << 20);
  if (!text) {
    Log::warn("bundle %s has no readable Info.json", path_.c_str());
    return;
  }
  // With exceptions off, a syntax error gives a discarded value, which is_object() rejects just as
  // it does an array.
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (!json.is_object()) {
    Log::error("bundle %s: Info.json is not a JSON object", path_.c_str());
    return;
  }
  for (const auto& [key, value] : json.items()) {
    if (value.is_string()) info_[key] = value.get<std::string>();
  }
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view ext) const {
  std::string file(name);
  if (!ext.empty()) file.append(".").append(ext);
  const auto path = AppFolders::resolve(resourcePath(), file);
  std::error_code ec;
  // The error_code overload turns a file system error into false instead of an exception.
  if (!path || !fs::is_regular_file(*path, ec)) return std::nullopt;
  return path;
}

std::optional<std::vector<uint8_t>> Bundle::dataForResource(std::string_view name, std::string_view ext) const {
  const auto path = pathForResource(name, ext);
  if (!path) return std::nullopt;
  const auto bytes = AtomicFile::read(*path, 256u << 20);
  if (!bytes) return std::nullopt;
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

std::string Bundle::infoValue(const std::string& key) const {
  platform::MutexLock lock(mutex_);
  const auto it = info_.find(key);
  return it == info_.end() ? std::string() : it->second;
}

}  // namespace platform
