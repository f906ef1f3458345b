#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "platform/Mutex.h"

struct STRU_PING_NODE {
  uint16_t delay = 0;  // smoothed round trip at this rate, ms
  uint32_t time = 0;   // last sample, ms clock
};

// Estimates the bandwidth the client can use, in kbit/s, from samples of (its send rate,
// the round trip to the room's media server): it moves a fifth of the way toward the
// highest rate seen with small, even delays, and down only when the delays turn bad.
class CNetBandStat {
 public:
  static constexpr uint16_t kStartBandWidth = 150;
  static constexpr uint32_t kBucketLifeMs = 600000;

  // One sample; rates below 50 kbit/s are ignored, others go to the nearest 10.
  void AddNetState(int sendRate, uint16_t roundTrip);
  // The new estimate from the samples of the last 10 minutes.
  uint16_t CalcBandWidth();

  // Read by the library whenever it sends a listen request or a state report.
  std::atomic<uint16_t> m_wBandWidth{kStartBandWidth};

 private:
  platform::Mutex lock_;
  std::map<int, STRU_PING_NODE> samples_ GUARDED_BY(lock_);
};
