#pragma once

#include <cstdint>

// A device identifier as the engine's interfaces pass it; this client never sets one.
struct GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  uint8_t Data4[8] = {};
};
