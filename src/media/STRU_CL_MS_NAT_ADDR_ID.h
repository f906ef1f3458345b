#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"

// A media server's address notice (35); read and ignored.
struct STRU_CL_MS_NAT_ADDR_ID {
  static constexpr uint16_t kType = 35;

  uint16_t type = kType;
  int32_t valueA = 0;
  int64_t valueB = 0;
  int32_t valueC = 0;
  uint16_t valueD = 0;

  bool Serialize(CStdSerialize& s) noexcept;
  int Pack(char* buffer, int capacity);
  bool UnPack(const char* buffer, int length);
};
