/*
 * Holds the login request and its reply as plain fields with defaults, declared in the order in
 * which Serialize carries them. A new field therefore needs a place both here and in Serialize, at
 * the same point of the order.
 */
#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"

// Login to a media server (30) and its reply (31).

struct STRU_CL_MS_LOGIN_RQ {
  static constexpr uint16_t kType = 30;

  uint16_t type = kType;
  int32_t roomId = 0;
  int64_t userId = 0;
  int32_t sessionKey = 0;
  uint8_t fixedA = 0;   // always 0
  // Starts at 0, so whoever fills in a request has to set this field and fixedC before packing.
  uint8_t fixedB = 0;   // always 1
  uint16_t fixedC = 0;  // always 150
  // Tail 1.
  uint16_t mediaVersion = 0;
  uint8_t micType = 0;
  int16_t mic = 0;
  // Tail 2.
  char reserved[32] = {};

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};

struct STRU_CL_MS_LOGIN_RS {
  static constexpr uint16_t kType = 31;
  static constexpr int32_t kDefaultJitterDelay = 2200;

  uint16_t type = kType;
  int32_t roomId = 0;
  int64_t userId = 0;
  uint8_t result = 0;  // 0: the reply is ignored
  int32_t serverA = 0;
  uint16_t serverB = 0;
  uint8_t serverC = 0;
  uint16_t serverD = 0;
  // Tail.
  int32_t jitterDelay = kDefaultJitterDelay;
  uint8_t micType = 0;
  int16_t mic = 0;

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};
