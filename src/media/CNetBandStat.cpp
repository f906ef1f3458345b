/*
 * Groups round trips by send rate, then derives the bandwidth estimate from the groups still
 * fresh.
 */
#include "media/CNetBandStat.h"

#include <algorithm>

#include "media/CBaseNetWork.h"

void CNetBandStat::AddNetState(int sendRate, uint16_t roundTrip) {
  if (sendRate < 50) return;
  // Rounds to the nearest ten: 154 becomes 150 and 155 becomes 160.
  const int bucket = (sendRate + 5) / 10 * 10;
  const uint32_t now = CBaseNetWork::GetTickCount();
  platform::MutexLock lock(lock_);
  auto [it, added] = samples_.try_emplace(bucket, STRU_PING_NODE{roundTrip, now});
  if (!added) {
    // The old value weighs three quarters: 100 followed by 200 gives 500 >> 2 = 125.
    it->second.delay = static_cast<uint16_t>((3u * it->second.delay + roundTrip) >> 2);
    it->second.time = now;
  }
}

uint16_t CNetBandStat::CalcBandWidth() {
  const uint32_t now = CBaseNetWork::GetTickCount();
  platform::MutexLock lock(lock_);
  int bw = m_wBandWidth.load();
  int best = 0;
  int used = 0;
  int sum = 0;
  int maximum = 0;
  for (auto it = samples_.begin(); it != samples_.end();) {
    if (now - it->second.time > kBucketLifeMs) {
      it = samples_.erase(it);
      continue;
    }
    if (it->second.delay <= 999) {
      // The map is ordered by rate, so the last one accepted is the highest.
      best = it->first;
      ++used;
      sum += it->second.delay;
      maximum = std::max<int>(maximum, it->second.delay);
    }
    ++it;
  }
  if (used >= 1) {
    const int mean = sum / used;
    const bool even = maximum < 5 * mean && mean <= 399;
    // From 150, a best of 400 gives (400 + 600) / 5 = 200.
    if (even ? best > bw : best < bw) bw = (best + 4 * bw) / 5;
  } else if (!samples_.empty()) {
    // Every rate is slow, so only the lowest can pull the estimate down.
    const int smallest = samples_.begin()->first;
    if (smallest < bw) bw = (smallest + 4 * bw) / 5;
  }
  m_wBandWidth.store(static_cast<uint16_t>(bw));
  return static_cast<uint16_t>(bw);
}
