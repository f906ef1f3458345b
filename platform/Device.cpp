/*
 * Supplies the installation's identifier, the uname fields, the locale and random numbers through
 * independent static methods. Only identifierForVendor() keeps state: a value cached together with
 * the file it belongs to, under a mutex. The others work out their answer anew on each call.
 */
#include "platform/Device.h"

#include <openssl/rand.h>
#include <sys/utsname.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/Mutex.h"
#include "platform/Uuid.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

struct IdCache {
  platform::Mutex mutex;
  // A cached value counts only while this equals the current path, so a changed sandbox root leads
  // to a new read.
  fs::path file GUARDED_BY(mutex);  // the file the cached value came from
  std::string value GUARDED_BY(mutex);
};

bool isLocaleChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}  // namespace

std::string Device::identifierForVendor() {
  static IdCache cache;
  const fs::path file = AppFolders::sandboxRoot() / "Library" / "installation-id";
  platform::MutexLock lock(cache.mutex);  // concurrent first callers wait for one result
  if (cache.file == file && !cache.value.empty()) return cache.value;

  // The cap leaves room for the 36 characters of a canonical UUID. A file over 64 bytes reads as
  // nothing and is replaced without the warning below.
  if (auto stored = AtomicFile::read(file, 64); stored && Uuid::isCanonical(*stored)) {
    cache.value = *stored;
  } else {
    if (stored) Log::warn("installation id file is malformed; making a new one");
    cache.value = Uuid::generate();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The new value stays cached even if this fails, so callers in this run still get one
    // identifier.
    if (!AtomicFile::write(file, cache.value, 0600)) {
      Log::error("installation id could not be stored; it will change on the next run");
    }
  }
  cache.file = file;
  return cache.value;
}

std::string Device::machine() {
  utsname names{};
  return ::uname(&names) == 0 ? names.machine : "";
}

std::string Device::systemVersion() {
  utsname names{};
  return ::uname(&names) == 0 ? names.release : "";
}

std::string Device::localeIdentifier() {
  const char* value = nullptr;
  for (const char* name : {"LC_ALL", "LANG"}) {
    // An empty LC_ALL is passed over and lets LANG decide.
    const char* v = std::getenv(name);
    if (v && *v) {
      value = v;
      break;
    }
  }
  if (!value) return "en_US";
  std::string_view text(value);
  // "de_DE.UTF-8@euro" is cut at the dot to "de_DE". Without either mark the whole text stays, and
  // ".UTF-8" leaves an empty text that falls back to en_US.
  text = text.substr(0, text.find_first_of(".@"));
  if (text.empty() || text == "C" || text == "POSIX" || text.size() > 32) return "en_US";
  for (char c : text) {
    if (!isLocaleChar(c)) return "en_US";
  }
  return std::string(text);
}

uint32_t Device::random32() {
  uint32_t value = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
    std::random_device device;  // the kernel's source, should OpenSSL's fail
    value = device();
  }
  return value;
}

}  // namespace platform
