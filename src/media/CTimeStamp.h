#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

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
  std::mutex lock_;
  std::vector<std::vector<Entry>> buckets_;  // one per sequence number
};
