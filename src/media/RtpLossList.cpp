/*
 * Walks back from the newest filled slot to the read index, estimates the age of each gap and
 * lists those due for a resend request. Slot states and report times stay in the ring between
 * calls, which is how repeats are spaced out.
 */
#include "media/RtpLossList.h"

#include <algorithm>

int RtpLossList::CheckLostFrame(RtpPacketRing& ring, bool video, int jitterDelay, uint32_t now, unsigned short* seqs,
                                unsigned short* ages, int maximum, int reReportInterval, int firstReportAge,
                                int& requested, int* missing) {
  if (missing) *missing = 0;
  const int filled = ring.Filled();
  if (filled < 2) return 0;
  // A jitterDelay of 200 over 4 slots gives a step of 51; video raises it to 80.
  int step = std::min(jitterDelay / filled + 1, 150);
  if (video) step = std::max(step, 80);
  const int interval = std::max(reReportInterval, 80);

  const int newest = ring.NewestFilled();
  if (newest < 0) return 0;
  const uint16_t newestSeq = ring.Slot(newest).GetSequenceNumber();
  const uint32_t newestStamp = ring.Slot(newest).GetTimeStamp();
  uint32_t anchorStamp = newestStamp;
  int anchorIndex = newest;
  int written = 0;
  const int span = (newest - ring.ReadIndex() + ring.Length()) % ring.Length();
  for (int back = 1; back <= span; ++back) {
    const int index = ring.Wrap(newest - back);
    uint8_t& state = ring.State(index);
    if (state == RtpPacketRing::kFilled) {
      anchorStamp = ring.Slot(index).GetTimeStamp();
      anchorIndex = index;
      continue;
    }
    if (missing) ++*missing;
    const int slotsToAnchor = ring.Wrap(anchorIndex - index);
    // The signed difference survives time stamp wraparound. An anchor 160 behind the newest stamp
    // and 2 slots from the gap, at step 51, gives 160 + 102 = 262.
    const int64_t age = static_cast<int64_t>(static_cast<int32_t>(newestStamp - anchorStamp)) +
                        static_cast<int64_t>(step) * slotsToAnchor;
    bool report = false;
    if (state >= RtpPacketRing::kReported) {
      if (static_cast<int32_t>(now - ring.ReportTime(index)) >= interval) {
        if (state < 0xFF) ++state;
        report = true;
      }
    } else if (age >= firstReportAge) {
      state = RtpPacketRing::kReported;
      report = true;
    }
    if (!report) continue;
    // Stamped even when the lists are full, so that gap also waits a whole interval.
    ring.ReportTime(index) = now;
    ++requested;
    if (written < maximum && seqs && ages) {
      seqs[written] = static_cast<uint16_t>(newestSeq - back);
      ages[written] = static_cast<unsigned short>(std::clamp<int64_t>(age, 0, 0xFFFF));
      ++written;
    }
  }
  return written;
}
