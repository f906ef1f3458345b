#pragma once

#include <cstdint>

class CRtpDataFrame;

// The request to resend one media packet: an RTP datagram of payload type 104 whose
// header names the missing packet (sequence number and SSRC) and whose 16-byte payload
// names the requester and the medium. Sent raw, never enciphered.
struct RtpLossRequest {
  static constexpr int kHeaderLength = 12;
  static constexpr int kPayloadLength = 16;
  static constexpr int kDatagramLength = kHeaderLength + kPayloadLength;

  int64_t userId = 0;  // requester
  uint8_t media = 0;   // 0 audio, 1 video
  uint32_t ssrc = 0;
  uint16_t sequence = 0;
  uint32_t timeStamp = 0;

  // Writes the 28-byte datagram; its length, or 0 when `capacity` is too small.
  int Build(char* out, int capacity) const;
  // Reads a received type-104 packet; false when its payload is shorter than the record.
  bool Read(const CRtpDataFrame& packet);
};
