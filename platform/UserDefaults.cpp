/*
 * Keeps typed preferences in a map that mirrors a JSON file. Getters read the map and convert on
 * the way out. Setters and removal change a copy of the map and give it to commit(), which writes
 * the file first and adopts the copy only on success, so a failed write leaves the old values in
 * place. One mutex covers the map and the file path.
 */
#include "platform/UserDefaults.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Mutex.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

struct Reader {
  std::string operator()(const std::string& v) const { return v; }
  std::string operator()(bool v) const { return v ? "1" : "0"; }
  std::string operator()(int64_t v) const { return std::to_string(v); }
  std::string operator()(double v) const {
    nlohmann::json j = v;  // shortest text that reads back as the same double
    // For example 0.1 gives "0.1" and 2.0 gives "2.0".
    return j.dump();
  }
};

// Texts are not parsed: the text "12" falls through to 0.
double asDouble(const std::variant<std::string, bool, int64_t, double>& value) {
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1 : 0;
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&value)) return *d;
  return 0;
}

}  // namespace

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) { load(); }

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults(AppFolders::sandboxRoot() / "Library" / "Preferences" / "UserDefaults.json");
  // Worked out on each call, unlike the static's initializer, which runs once; a difference means
  // the sandbox root has moved.
  const fs::path wanted = AppFolders::sandboxRoot() / "Library" / "Preferences" / "UserDefaults.json";
  platform::MutexLock lock(defaults.mutex_);
  if (defaults.file_ != wanted) {
    defaults.file_ = wanted;
    defaults.load();
  }
  return defaults;
}

void UserDefaults::load() {
  values_.clear();
  std::error_code ec;
  if (!fs::exists(file_, ec)) return;
  const auto text = AtomicFile::read(file_);
  // With exceptions off, malformed text gives a discarded value, and an unreadable file gives null
  // here; neither is an object, so one check covers both.
  const auto json = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  if (!json.is_object()) {
    Log::error("preferences file %s is unreadable or malformed; starting empty", file_.c_str());
    return;
  }
  // Nulls, arrays and nested objects match no branch and are skipped, so the next commit writes
  // the file without them.
  for (const auto& [key, value] : json.items()) {
    if (value.is_string())
      values_[key] = value.get<std::string>();
    else if (value.is_boolean())
      values_[key] = value.get<bool>();
    else if (value.is_number_integer() && !value.is_number_unsigned())
      values_[key] = value.get<int64_t>();
    else if (value.is_number())
      values_[key] = value.get<double>();
  }
}

// Takes the complete new set of values, not a change to the current one.
bool UserDefaults::commit(std::map<std::string, Value> values) {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    std::visit([&json, &key = key](const auto& v) { json[key] = v; }, value);
  }
  std::string text;
  try {
    text = json.dump(2);
  } catch (const nlohmann::json::exception&) {  // a key or text that is not UTF-8
    Log::error("preferences: a key or value is not valid UTF-8; not stored");
    return false;
  }
  std::error_code ec;
  // The error is not checked because a missing folder makes the write below fail.
  fs::create_directories(file_.parent_path(), ec);
  // Mode 0600 lets only the file's owner read or write it.
  if (!AtomicFile::write(file_, text, 0600)) return false;
  values_ = std::move(values);
  return true;
}

bool UserDefaults::store(const std::string& key, Value value) {
  platform::MutexLock lock(mutex_);
  auto values = values_;
  values[key] = std::move(value);
  return commit(std::move(values));
}

std::string UserDefaults::stringForKey(const std::string& key) const {
  platform::MutexLock lock(mutex_);
  const auto it = values_.find(key);
  return it == values_.end() ? std::string() : std::visit(Reader{}, it->second);
}

bool UserDefaults::boolForKey(const std::string& key) const {
  platform::MutexLock lock(mutex_);
  const auto it = values_.find(key);
  return it != values_.end() && asDouble(it->second) != 0;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
  platform::MutexLock lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return 0;
  // Returned directly because a double holds integers exactly only up to 2^53.
  if (const auto* i = std::get_if<int64_t>(&it->second)) return *i;
  const double d = asDouble(it->second);
  // Out-of-range doubles would make the cast undefined.
  if (!(std::fabs(d) < 9.2e18)) return 0;
  return static_cast<int64_t>(d);
}

double UserDefaults::doubleForKey(const std::string& key) const {
  platform::MutexLock lock(mutex_);
  const auto it = values_.find(key);
  return it == values_.end() ? 0 : asDouble(it->second);
}

bool UserDefaults::hasKey(const std::string& key) const {
  platform::MutexLock lock(mutex_);
  return values_.count(key) != 0;
}

bool UserDefaults::setString(const std::string& key, const std::string& value) { return store(key, value); }
bool UserDefaults::setBool(const std::string& key, bool value) { return store(key, value); }
bool UserDefaults::setInteger(const std::string& key, int64_t value) { return store(key, value); }
bool UserDefaults::setDouble(const std::string& key, double value) { return store(key, value); }

bool UserDefaults::removeObjectForKey(const std::string& key) {
  platform::MutexLock lock(mutex_);
  // Nothing would change, so the file is not rewritten.
  if (values_.count(key) == 0) return true;
  auto values = values_;
  values.erase(key);
  return commit(std::move(values));
}

void UserDefaults::reset() {
  platform::MutexLock lock(mutex_);
  values_.clear();
  std::error_code ec;
  fs::remove(file_, ec);
}

fs::path UserDefaults::file() const {
  platform::MutexLock lock(mutex_);
  // Returns a copy, since standard() may replace the path once the lock is released.
  return file_;
}

}  // namespace platform
