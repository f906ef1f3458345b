#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/Mutex.h"

namespace platform {

// Generic-password items by (service, account), for secrets that must outlive a run and a
// reset of the user defaults. Safe from any thread.
//
// On disk (a private folder of mode 0700) the items live in one file of mode 0600,
// encrypted with AES-256-GCM under a random 32-byte key kept in its own 0600 file; every
// write uses a fresh random nonce and replaces the file atomically. A file that fails
// authentication or parsing reads as empty and is reported in the log; values are never
// logged.
class Keychain {
 public:
  // A keychain kept in `folder` (created on the first write), loaded at once.
  explicit Keychain(std::filesystem::path folder);
  ~Keychain();
  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;

  // The process's keychain, in the sandbox's Library/Keychains. When the sandbox root has
  // moved since the last call, the object reloads from the new place.
  static Keychain& standard();

  // The value of the item, or nothing when there is none.
  std::optional<std::string> get(const std::string& service, const std::string& account) const;

  // Creates or replaces the item. Returns false, keeping the previous value, when the
  // change cannot be stored.
  bool set(const std::string& service, const std::string& account, const std::string& value);

  // Deletes the item. Returns true when it existed and its removal was stored.
  bool remove(const std::string& service, const std::string& account);

  // The encrypted items file and the key file (tests inspect them).
  std::filesystem::path itemsFile() const;
  std::filesystem::path keyFile() const;

 private:
  using Items = std::map<std::pair<std::string, std::string>, std::string>;

  void load() REQUIRES(mutex_);
  bool commit(Items items) REQUIRES(mutex_);
  bool ensureKey() REQUIRES(mutex_);
  void forget() REQUIRES(mutex_);  // wipes the key and values from memory

  mutable platform::Mutex mutex_;
  std::filesystem::path folder_ GUARDED_BY(mutex_);
  std::array<uint8_t, 32> key_ GUARDED_BY(mutex_) = {};
  bool hasKey_ GUARDED_BY(mutex_) = false;
  Items items_ GUARDED_BY(mutex_);
};

}  // namespace platform
