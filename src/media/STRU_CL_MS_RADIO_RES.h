/*
 * Defines the request to start or stop a microphone's media and the reply to it, with the members
 * in the order Serialize carries them.
 */
#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"

// Listen or stop request for a microphone's media (32) and the server's reply (33).

struct STRU_CL_MS_RADIO_RES_RQ {
  static constexpr uint16_t kType = 32;
  static constexpr uint8_t kListen = 0;
  static constexpr uint8_t kStop = 1;

  uint16_t type = kType;
  int32_t roomId = 0;
  int64_t userId = 0;
  int32_t sessionKey = 0;
  // Takes kListen or kStop; the default 0 equals kListen, so a stop has to be set explicitly.
  uint8_t operation = 0;
  uint32_t bandwidth = 0;
  // Tail.
  uint8_t micType = 0;
  int16_t mic = 0;

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};

struct STRU_CL_MS_RADIO_RES_RS {
  static constexpr uint16_t kType = 33;

  uint16_t type = kType;
  int32_t roomId = 0;
  int64_t userId = 0;
  uint8_t operation = 0;  // 0 listen, 1 stop
  uint32_t serverData = 0;
  // Starts as not accepted, so a reply that was never filled in does not pass for a success.
  uint8_t result = 0;  // 1 accepted
  // Tail.
  uint8_t micType = 0;
  int16_t mic = 0;

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};
