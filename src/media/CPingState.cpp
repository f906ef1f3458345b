/*
 * Matches echoes to recorded requests by send time and derives loss and mean round trip from them.
 * Records are appended in send order, which lets old ones leave from the front and the search stop
 * early.
 */
#include "media/CPingState.h"

#include "media/CBaseNetWork.h"
#include "media/MediaTrace.h"

void CPingState::ResetStateInfo() {
  pingTime_ = 0;
  lostPercent_ = 0;
  answeredCount_ = 0;
  records_.clear();
}

void CPingState::CalcNetworkState() {
  const uint32_t now = CBaseNetWork::GetTickCount();
  while (!records_.empty() && now - records_.front().sendTime >= kWindowMs) records_.pop_front();
  const int count = static_cast<int>(records_.size());
  int answered = 0;
  uint32_t sum = 0;
  for (const Record& r : records_) {
    if (!r.answered) continue;
    ++answered;
    sum += r.roundTrip;
  }
  // With 10 records of which 8 are answered, this gives 2 * 100 / 10 = 20 percent.
  if (count >= kMinRecordsForLoss) lostPercent_ = static_cast<uint16_t>((count - answered) * 100 / count);
  if (answered >= 1) pingTime_ = static_cast<uint16_t>(sum / static_cast<uint32_t>(answered));
  answeredCount_ = answered;
}

void CPingState::AddSendPingRecord(uint32_t sendTime) {
  // Computed before the new record is added, so a request just sent does not count as lost.
  CalcNetworkState();
  records_.push_back({sendTime, false, 0});
}

int CPingState::AddRecvPingRecord(uint32_t sendTime) {
  const uint32_t now = CBaseNetWork::GetTickCount();
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    if (it->sendTime == sendTime) {
      // A repeated echo keeps the first round trip.
      if (!it->answered) {
        it->answered = true;
        it->roundTrip = static_cast<uint16_t>(now - sendTime);
      }
      return 1;
    }
    // Signed difference: "earlier" stays right across the 32-bit clock's wrap.
    if (static_cast<int32_t>(it->sendTime - sendTime) < 0) return 0;
  }
  MEDIA_TRACE(3, "CPingState::AddRecvPingRecord no record for " << sendTime);
  return 1;
}
