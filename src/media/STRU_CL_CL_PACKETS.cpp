/*
 * Carries three client-to-client records field by field through a CStdSerialize, type first. The
 * order of the calls is the layout of the record, so swapping two of them breaks the exchange with
 * peers. An int thrown by the serialiser ends the record there and comes back as false.
 */
#include "media/STRU_CL_CL_PACKETS.h"

#include "media/MediaCtrlRecord.h"

bool STRU_CL_CL_RTP_PACK_LOST_ID::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(userId);
    s.Serialize(ssrc);
    s.Serialize(sequence);
    return true;
  } catch (int) {
    return false;
  }
}

bool STRU_CL_CL_STATE_REPORT_RQ::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(valueA);
    s.Serialize(valueB);
    s.Serialize(valueC);
    s.Serialize(valueD);
    s.Serialize(valueE);
    s.Serialize(valueF);
    return true;
  } catch (int) {
    return false;
  }
}

bool STRU_CL_CL_STATE_REPORT_RS::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(valueA);
    s.Serialize(valueB);
    return true;
  } catch (int) {
    return false;
  }
}

MEDIA_CTRL_RECORD_IO(STRU_CL_CL_RTP_PACK_LOST_ID)
MEDIA_CTRL_RECORD_IO(STRU_CL_CL_STATE_REPORT_RQ)
MEDIA_CTRL_RECORD_IO(STRU_CL_CL_STATE_REPORT_RS)
