/*
 * Defines the ping and reply records, which both carry serverId and sendTime, so a reply can be
 * tied to its ping.
 */
#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"

// Ping of a server under check (80) and its reply (81).

struct STRU_CL_MS_PING_RQ {
  static constexpr uint16_t kType = 80;

  uint16_t type = kType;
  int32_t serverId = 0;
  int32_t roomId = 0;
  int64_t userId = 0;
  int32_t sessionKey = 0;
  // The difference from a later clock value is right across a wrap in unsigned arithmetic: 0x10 -
  // 0xFFFFFFF0 gives 32.
  uint32_t sendTime = 0;

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};

struct STRU_CL_MS_PING_RS {
  static constexpr uint16_t kType = 81;

  uint16_t type = kType;
  int32_t serverId = 0;
  int32_t serverA = 0;
  int64_t serverB = 0;
  uint32_t sendTime = 0;  // echoed from the ping

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};
