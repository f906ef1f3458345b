#pragma once

#include <cstdint>
#include <string>

// The base of a usage-log record: the common header values and the time it was made.
struct LogItem {
  std::string did;
  std::string netType;
  std::string mobile;
  std::string systemVersion;
  std::string appVersion;
  std::string timestamp;  // whole milliseconds since 1970, decimal
  std::string channelid;
  std::string language;
  std::string oemid;
  std::string grayscale;

  // A record with the common headers as they are now.
  static LogItem makeWithCommonHeaders();
  static int64_t getCurrTimeInterval();
};
