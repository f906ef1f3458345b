/*
 * Runs the members of one room entry through CStdSerialize in wire order. Unread values keep their
 * place too, because dropping one would shift those after it.
 */
#include "foundation/STRU_CL_ROOM_INFO_V2.h"

bool STRU_CL_ROOM_INFO_V2::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(text, sizeof(text));
    s.Serialize(value3);
    s.Serialize(value4);
    s.Serialize(value5);
    s.Serialize(value6);
    s.Serialize(casAddr);
    s.Serialize(casPort);
    s.Serialize(value9);
    s.Serialize(value10);
    s.Serialize(value11);
    s.Serialize(value12);
    s.Serialize(value13);
    s.Serialize(value14);
    s.Serialize(value15);
    return true;
  } catch (...) {
    return false;
  }
}
