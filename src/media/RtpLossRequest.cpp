/*
 * Packs a resend request into a datagram and unpacks a received one; in both directions the user
 * id takes payload bytes 0 to 7 and the medium byte 8.
 */
#include "media/RtpLossRequest.h"

#include <cstring>

#include "media/CRtpDataFrame.h"

int RtpLossRequest::Build(char* out, int capacity) const {
  if (out == nullptr || capacity < kDatagramLength) return 0;
  std::memset(out, 0, kDatagramLength);
  out[0] = static_cast<char>(CRtpDataFrame::kVersion3);
  CRtpDataFrame frame(out, capacity, kDatagramLength);
  frame.SetPayloadType(ePayloadLostReq);
  frame.SetSequenceNumber(sequence);
  frame.SetTimeStamp(timeStamp);
  frame.SetSSRC(ssrc);
  // Copied in host byte order, as Read() does, so both ends must share it.
  std::memcpy(out + kHeaderLength, &userId, sizeof(userId));
  out[kHeaderLength + 8] = static_cast<char>(media);
  return kDatagramLength;
}

bool RtpLossRequest::Read(const CRtpDataFrame& packet) {
  const char* payload = packet.GetPayload();
  // Longer payloads pass; on failure the fields keep their old values.
  if (payload == nullptr || packet.GetPayloadLength() < kPayloadLength) return false;
  std::memcpy(&userId, payload, sizeof(userId));
  media = static_cast<uint8_t>(payload[8]);
  ssrc = packet.GetSSRC();
  sequence = packet.GetSequenceNumber();
  timeStamp = packet.GetTimeStamp();
  return true;
}
