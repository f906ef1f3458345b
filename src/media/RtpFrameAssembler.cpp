#include "media/RtpFrameAssembler.h"

#include <cstring>

int RtpFrameAssembler::ReadRtpFrame(RtpPacketRing& ring, CRtpDataFrame& out, unsigned& length, int& lost) {
  length = 0;
  if (ring.Length() == 0) return kNothing;

  // 1. Missing head: skip the gap (audio at most two slots per read, video the whole span).
  if (!ring.Empty() && ring.State(ring.ReadIndex()) != RtpPacketRing::kFilled) {
    int skipped = 0;
    const int limit = video_ ? ring.Filled() : 2;
    while (!ring.Empty() && ring.State(ring.ReadIndex()) != RtpPacketRing::kFilled && skipped < limit) {
      ++lastSequence;
      ++lost;
      ring.Advance();
      ++skipped;
    }
    return kLost;
  }

  // 2. Packets whose frame head is gone, and heads announcing no packets, cannot be decoded.
  bool discarded = false;
  while (!ring.Empty() && ring.State(ring.ReadIndex()) == RtpPacketRing::kFilled) {
    const CRtpDataFrame& p = ring.Slot(ring.ReadIndex());
    if (!(IsContinuation(p) || PacketCount(p) < 0)) break;
    ++lost;
    lastSequence = p.GetSequenceNumber();
    ring.Advance();
    discarded = true;
  }
  if (discarded) return kLost;

  // 3.
  if (ring.Empty()) return kNothing;

  // 4. Walk the frame's slots. A count beyond the buffered span is capped to it, and the walk
  // stops at the next frame head, so a wrong count never swallows the frames behind it.
  const CRtpDataFrame& head = ring.Slot(ring.ReadIndex());
  int count = PacketCount(head);
  if (count > ring.Filled()) count = ring.Filled();
  const int headerSize = head.GetHeaderSize();
  if (headerSize < CRtpDataFrame::kFixedHeader || headerSize > out.GetCapacity()) {
    ++lost;
    lastSequence = head.GetSequenceNumber();
    ring.Advance();
    return kLost;
  }
  std::memcpy(out.GetBuffer(), head.GetBuffer(), static_cast<size_t>(headerSize));
  out.SetPayloadLength(0);
  const int room = out.GetCapacity() - headerSize;
  int payload = 0;
  int taken = 0;
  bool error = false;
  for (int j = 1; j <= count && !ring.Empty(); ++j) {
    const int index = ring.ReadIndex();
    if (ring.State(index) == RtpPacketRing::kFilled) {
      const CRtpDataFrame& p = ring.Slot(index);
      if (j > 1 && !IsContinuation(p)) {
        error = true;  // the next frame starts here: this one was shorter than announced
        break;
      }
      lastSequence = p.GetSequenceNumber();
      if (video_ && !firstVideoFrame && lastSequence != static_cast<uint16_t>(lastVideoSequence + j) &&
          !p.GetMarker()) {
        error = true;
      }
      const int part = p.GetPayloadLength();
      if (payload + part <= room && p.GetPayload()) {
        std::memcpy(out.GetBuffer() + headerSize + payload, p.GetPayload(), static_cast<size_t>(part));
        payload += part;
      } else {
        error = true;
      }
    } else {
      ++lastSequence;
      ++lost;
      error = true;
    }
    ring.Advance();
    ++taken;
  }
  if (taken < count) error = true;

  // 5.
  if (!error) {
    if (video_) {
      firstVideoFrame = false;
      lastVideoSequence = lastSequence;
    }
    // The packet's own length field is 16 bits; a larger frame travels by `length`.
    out.SetPayloadLength(static_cast<uint16_t>(payload > 0xFFFF ? 0xFFFF : payload));
    length = static_cast<unsigned>(payload);
    return kFrame;
  }
  return taken > 0 ? kLost : kNothing;
}
