#pragma once

#include <atomic>
#include <cstdint>

// Bytes sent and received since the last reset. Counted by the send and receive threads
// and read by the load check without a lock.
class CRtpFluxCount {
 public:
  CRtpFluxCount() { Reset(); }
  void Reset();
  void AddSent(int bytes) { sent_.fetch_add(static_cast<uint64_t>(bytes), std::memory_order_relaxed); }
  void AddRecv(int bytes) { recv_.fetch_add(static_cast<uint64_t>(bytes), std::memory_order_relaxed); }
  // Rates in kbit/s (1024 bits) since the reset. Returns the milliseconds measured, or 0
  // (rates untouched) when 1000 ms or less have passed.
  int GetFluxCount(float& sendRate, float& recvRate) const;

 private:
  std::atomic<uint32_t> start_{0};
  std::atomic<uint64_t> sent_{0};
  std::atomic<uint64_t> recv_{0};
};
