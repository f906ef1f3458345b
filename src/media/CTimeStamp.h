#pragma once

#include <cstdint>
#include <vector>

#include "platform/Mutex.h"

// Remembers which control packets (sequence number, sender address and port) arrived in
// the last 5 seconds, so a resent packet is delivered once.
class CTimeStamp {
 public:
  static constexpr int64_t kKeepSeconds = 5;

  CTimeStamp();
  // True when the packet was seen within the last 5 s (the time it was seen is renewed).
  // Address and port as stored in the socket address.
  bool CheckTimeStamp(uint16_t sequence, uint32_t addr, uint16_t port);

 private:
  struct Entry {
    uint32_t addr;
    uint16_t port;
    int64_t lastSeen;  // seconds
  };
  platform::Mutex lock_;
  std::vector<std::vector<Entry>> buckets_ GUARDED_BY(lock_);  // one per sequence number
};
