/*
 * Detects repeated packets with one bucket per 16-bit sequence number, so the sequence indexes the
 * table directly. Expired entries go only when their own bucket is next looked up.
 */
#include "media/CTimeStamp.h"

#include "media/CBaseThread.h"

CTimeStamp::CTimeStamp() : buckets_(65536) {}

bool CTimeStamp::CheckTimeStamp(uint16_t sequence, uint32_t addr, uint16_t port) {
  const int64_t now = CBaseThread::GetSystemTime() / 1000;
  platform::MutexLock lock(lock_);
  auto& bucket = buckets_[sequence];
  bool duplicate = false;
  // Walk the whole bucket so stale entries behind a match are dropped too.
  for (auto it = bucket.begin(); it != bucket.end();) {
    // An entry last seen at second 100 still counts at 105 and is dropped at 106.
    if (it->lastSeen < now - kKeepSeconds) {
      it = bucket.erase(it);
      continue;
    }
    if (it->addr == addr && it->port == port) {
      it->lastSeen = now;
      duplicate = true;
    }
    ++it;
  }
  if (!duplicate) bucket.push_back({addr, port, now});
  return duplicate;
}
