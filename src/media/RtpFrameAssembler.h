#pragma once

#include <cstdint>

#include "media/RtpPacketRing.h"

// Takes the packets of the next frame out of the ring and joins their payloads. A frame's
// first packet carries X with the packet count as profile; following packets carry X with
// profile 0; a packet without X is a frame by itself.
class RtpFrameAssembler {
 public:
  enum Result { kLost = -1, kNothing = 0, kFrame = 1 };

  explicit RtpFrameAssembler(bool video) : video_(video) {}

  // Assembles into `out` (header of the first packet, payloads joined); `length` gets the
  // payload length. Missing or broken packets are skipped and counted in `lost`.
  int ReadRtpFrame(RtpPacketRing& ring, CRtpDataFrame& out, unsigned& length, int& lost);

  // The packet count a frame head announces: its profile with X, else 1.
  static int PacketCount(const CRtpDataFrame& head) { return head.GetExtendMark() ? head.GetExtProfile() : 1; }
  static bool IsContinuation(const CRtpDataFrame& p) { return p.GetExtendMark() && p.GetExtProfile() == 0; }

  uint16_t lastSequence = 0;
  uint16_t lastVideoSequence = 0;
  bool firstVideoFrame = true;

 private:
  bool video_;
};
