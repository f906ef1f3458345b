#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "platform/Mutex.h"

namespace platform {

// The application's preferences: texts, bools and numbers by key, kept in one JSON file
// that is rewritten atomically on every change, so each change is on disk when the
// setter returns. Safe from any thread. Use one object per file (the process's own
// preferences are `standard()`).
//
// Reading a key that is missing gives "" / false / 0. A value of another kind converts:
// a bool reads as the number 1 or 0 and the text "1" or "0"; a number reads as a bool
// (non-zero) and as its decimal text; a text reads as false and 0.
class UserDefaults {
 public:
  // Preferences kept in `file`, loaded at once. A missing file is an empty store; an
  // unreadable or malformed one is logged and read as empty.
  explicit UserDefaults(std::filesystem::path file);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The process's preferences, in the sandbox's Library/Preferences. When the sandbox
  // root has moved since the last call, the object reloads from the new place.
  static UserDefaults& standard();

  std::string stringForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;
  int64_t integerForKey(const std::string& key) const;
  double doubleForKey(const std::string& key) const;

  // True when a value of any kind is stored under `key`.
  bool hasKey(const std::string& key) const;

  // Stores `value` under `key`, replacing any value of any kind. Returns false, keeping
  // the previous value, when the file cannot be written.
  bool setString(const std::string& key, const std::string& value);
  bool setBool(const std::string& key, bool value);
  bool setInteger(const std::string& key, int64_t value);
  bool setDouble(const std::string& key, double value);

  // Removes the value under `key`. Returns false when the file cannot be written; a
  // missing key is not an error.
  bool removeObjectForKey(const std::string& key);

  // Forgets every value and removes the file, as a fresh installation would start.
  // Other stores (the keychain) are not touched.
  void reset();

  // The file this object keeps its values in.
  std::filesystem::path file() const;

 private:
  using Value = std::variant<std::string, bool, int64_t, double>;

  bool store(const std::string& key, Value value);
  bool commit(std::map<std::string, Value> values) REQUIRES(mutex_);
  void load() REQUIRES(mutex_);
  mutable platform::Mutex mutex_;
  std::filesystem::path file_ GUARDED_BY(mutex_);
  std::map<std::string, Value> values_ GUARDED_BY(mutex_);
};

}  // namespace platform
