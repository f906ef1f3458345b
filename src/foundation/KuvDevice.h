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

  // 0 on Wi-Fi, 1 on a mobile network, 2 when not reachable, from one internet monitor
  // made on first use and kept.
  static int getReachabilityStatus();
  static void startReachabilityNotifer();
  static void stopReachabilityNotifer();

  // The machine name ("hw.machine"; `uname -m` here).
  static std::string hardwarePlatform();

  // Forgets the id found in this process (tests start a new "process" with it).
  static void resetForTesting();
};
