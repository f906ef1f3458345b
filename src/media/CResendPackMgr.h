#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <memory>

#include "media/CRtpDataFrame.h"
#include "platform/Mutex.h"

// A control packet waiting for its echo.
struct STRU_RESEND_PACKET_INFO {
  sockaddr_in to{};
  uint8_t tries = 0;
  int64_t firstSend = 0;  // ms
  CRtpDataFrame packet{CRtpDataFrame::kMaxDatagram};
};

// Spare resend records, so sending with echo allocates nothing in the steady state.
class CResendPackMgr {
 public:
  // The oldest spare record, or a new one; null when none can be made.
  std::unique_ptr<STRU_RESEND_PACKET_INFO> MallocResendPackInfo();
  // Keeps the record as a spare while fewer than the limit are kept, else destroys it;
  // clears the caller's pointer either way.
  void FreeResendPackInfo(std::unique_ptr<STRU_RESEND_PACKET_INFO>& info);
  void SetLimit(int limit);

 private:
  platform::Mutex lock_;
  std::deque<std::unique_ptr<STRU_RESEND_PACKET_INFO>> spare_ GUARDED_BY(lock_);
  size_t limit_ GUARDED_BY(lock_) = 5;
};
