#pragma once

#include <cstdint>

#include "media/RtpPacketRing.h"

// Lists the missing packets of a ring that are old enough to ask the sender for again.
// The age of a gap is estimated from the time stamp of the nearest later packet plus a step
// per slot in between.
struct RtpLossList {
  // Writes up to `maximum` (sequence number, age ms) entries; returns how many were written.
  // `requested` counts every report, also those without room for their entry; `missing`, when
  // given, receives how many slots of the buffered span still wait for their packet.
  static int CheckLostFrame(RtpPacketRing& ring, bool video, int jitterDelay, uint32_t now, unsigned short* seqs,
                            unsigned short* ages, int maximum, int reReportInterval, int firstReportAge, int& requested,
                            int* missing = nullptr);
};
