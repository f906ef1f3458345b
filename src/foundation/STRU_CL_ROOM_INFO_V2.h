#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"

// One room of the room-query server's answer (4023), serialised inline. It lives
// beside the other shared room records because the room record, which the data
// service also builds, is made from it.
struct STRU_CL_ROOM_INFO_V2 {
  int roomId = 0;
  char text[41] = {};  // not read by the client
  uint8_t value3 = 0;
  int value4 = 0;
  int value5 = 0;
  uint8_t value6 = 0;
  // Chat server: the four wire bytes are the address's octets in written order,
  // so the first octet is the least significant byte of the value.
  uint32_t casAddr = 0;
  uint16_t casPort = 0;
  uint8_t value9 = 0;
  uint16_t value10 = 0;
  uint16_t value11 = 0;
  uint8_t value12 = 0;
  int value13 = 0;
  int value14 = 0;
  int value15 = 0;

  bool Serialize(CStdSerialize& s);
};
