/*
 * Turns two byte counters and the tick of the last reset into send and receive rates.
 */
#include "media/CRtpFluxCount.h"

#include "media/CBaseNetWork.h"

void CRtpFluxCount::Reset() {
  start_ = CBaseNetWork::GetTickCount();
  sent_ = 0;
  recv_ = 0;
}

int CRtpFluxCount::GetFluxCount(float& sendRate, float& recvRate) const {
  // 32-bit tick arithmetic stays right across the wrap of the truncated clock.
  uint32_t elapsed = CBaseNetWork::GetTickCount() - start_.load();
  if (elapsed <= 1000 || elapsed > INT32_MAX) return 0;
  double ms = elapsed;
  // 8 bits times 1000 ms gives the 8000: 1,280,000 bytes in 10,000 ms make 1000 kbit/s.
  sendRate = static_cast<float>(static_cast<double>(sent_.load()) * 8000.0 / 1024.0 / ms);
  recvRate = static_cast<float>(static_cast<double>(recv_.load()) * 8000.0 / 1024.0 / ms);
  return static_cast<int>(elapsed);
}
