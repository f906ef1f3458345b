#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"

// The client's reception report to a media server (90), its reply (38), and the
// per-stream state the report carries.

struct STRU_CL_CHANNEL_STATE {
  int32_t ssrc = 0;
  int32_t received = 0;
  int32_t dropped = 0;    // refused by the jitter buffer
  int32_t requested = 0;  // missing-packet reports made
  int32_t lost = 0;       // skipped at playout

  void Serialize(CStdSerialize& s);  // throws the serialiser's overrun
};

struct STRU_CL_MS_STATE_REPORT_V3 {
  static constexpr uint16_t kType = 90;
  static constexpr int kMaxChannels = 6;

  uint16_t type = kType;
  int32_t roomId = 0;
  int64_t userId = 0;
  int32_t sessionKey = 0;
  uint16_t bandwidth = 0;
  uint32_t sendTime = 0;
  uint16_t listenFlag = 0;
  int16_t reportKind = 0;  // 1 room report, 0 private report
  uint16_t delay = 0;      // half the round trip, ms
  uint8_t micType = 0;
  int16_t mic = 0;
  // Channel states that follow; a count above kMaxChannels is followed by
  // kMaxChannels entries only, in both directions.
  int16_t count = 0;
  STRU_CL_CHANNEL_STATE channels[kMaxChannels];

  // The entries that travel for `count`.
  int ChannelsCarried() const;

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};

struct STRU_CL_MS_STATE_REPORT_RS {
  static constexpr uint16_t kType = 38;

  uint16_t type = kType;
  int64_t userId = 0;
  uint32_t sendTime = 0;  // echoed from the report
  // Tail.
  uint8_t micType = 0;
  int16_t mic = 0;

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};
