#pragma once

#include <netinet/in.h>

#include <cstdint>

// What the media library's parts (microphone listening, server check) need of the library
// itself: the logged-in identity, the network figures it keeps, and its send paths.
class IMediaLibLink {
 public:
  virtual ~IMediaLibLink() = default;

  virtual int32_t GetRoomId() = 0;
  virtual int64_t GetUserId() = 0;
  virtual int32_t GetSessionKey() = 0;
  // The bandwidth estimate in kbit/s, and the round trip to the room's media server in ms.
  virtual uint16_t GetBandWidth() = 0;
  virtual uint16_t GetRoundTripTime() = 0;

  // A control payload to a microphone's media server, or to a given address. With
  // needEcho it travels plain and is resent until echoed; otherwise enciphered, and
  // `flag` adds the pad-length byte. Answers 0 when nothing was sent.
  virtual int SendCtrlDataToMcs(uint8_t micType, int16_t mic, const char* data, int length, bool needEcho,
                                uint8_t flag) = 0;
  virtual int SendUdpCtrlData(const char* data, int length, const sockaddr_in& to, bool needEcho, uint8_t flag) = 0;
  // A ready-made datagram (a loss request), sent as it is.
  virtual int SendRawData(const char* datagram, int length, const sockaddr_in& to) = 0;

  // Login (30) and listen or stop (32) requests to a microphone's media server.
  virtual void SendLoginMsRQ(uint8_t micType, int16_t mic) = 0;
  virtual void SendRadioResRQ(uint8_t micType, int16_t mic, uint8_t operation, uint32_t bandwidth) = 0;
};
