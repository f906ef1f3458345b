#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"

// Packets between clients that a media server may relay: a peer's loss report (40),
// whose packet is answered from the send history, and a peer's state report and its
// reply (44, 45), which are read and ignored.

struct STRU_CL_CL_RTP_PACK_LOST_ID {
  static constexpr uint16_t kType = 40;

  uint16_t type = kType;
  int64_t userId = 0;  // requester
  int32_t ssrc = 0;
  uint16_t sequence = 0;

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};

struct STRU_CL_CL_STATE_REPORT_RQ {
  static constexpr uint16_t kType = 44;

  uint16_t type = kType;
  int64_t valueA = 0;
  int32_t valueB = 0;
  uint16_t valueC = 0;
  uint32_t valueD = 0;
  int16_t valueE = 0;
  uint16_t valueF = 0;

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};

struct STRU_CL_CL_STATE_REPORT_RS {
  static constexpr uint16_t kType = 45;

  uint16_t type = kType;
  int64_t valueA = 0;
  uint32_t valueB = 0;

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};
