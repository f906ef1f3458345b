/*
 * Carries the address notice field by field in a fixed order and turns an int thrown by the
 * serialiser into false.
 */
#include "media/STRU_CL_MS_NAT_ADDR_ID.h"

#include "media/MediaCtrlRecord.h"

bool STRU_CL_MS_NAT_ADDR_ID::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(valueA);
    s.Serialize(valueB);
    s.Serialize(valueC);
    s.Serialize(valueD);
    return true;
  } catch (int) {
    return false;
  }
}

MEDIA_CTRL_RECORD_IO(STRU_CL_MS_NAT_ADDR_ID)
