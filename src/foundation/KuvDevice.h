#pragma once

#include <string>

// The device values the data service sends with every request.
class KuvDevice {
 public:
  KuvDevice() = delete;

  // The per-installation device id: 32 lower-case hex digits, kept in
  // Library/UserInfo/"id1.spdat" as [MD5 text of the id, the id] and worked out at most
  // once per process.
  static std::string uniqueGlobalDeviceIdentifier();

  // Forgets the id found in this process (tests start a new "process" with it).
  static void resetForTesting();
};
