#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Values that describe this device and installation. Safe from any thread.
class Device {
 public:
  Device() = delete;

  // The installation's identifier: a version-4 UUID in canonical upper-case text, made on
  // first use and kept in the sandbox (Library/installation-id), so the same text comes
  // back in later runs until the sandbox is removed. A missing or malformed file is
  // replaced by a new identifier.
  static std::string identifierForVendor();

  // The hardware name as `uname -m` gives it, e.g. "x86_64".
  static std::string machine();

  // The operating system's version (the kernel release, e.g. "6.1.0-18-amd64").
  static std::string systemVersion();

  // The locale from $LC_ALL, else $LANG, as language_REGION without encoding or modifier
  // ("zh_CN.UTF-8" gives "zh_CN"); "en_US" when unset, "C", "POSIX" or malformed.
  static std::string localeIdentifier();

  // A uniformly distributed 32-bit number from a cryptographic random source.
  static uint32_t random32();
};

}  // namespace platform
