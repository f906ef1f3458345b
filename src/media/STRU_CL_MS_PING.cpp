/*
 * Carries the ping and its reply as fixed sequences of fields without tails, and reports an int
 * thrown by the serialiser as false.
 */
#include "media/STRU_CL_MS_PING.h"

#include "media/MediaCtrlRecord.h"

bool STRU_CL_MS_PING_RQ::Serialize(CStdSerialize& s) noexcept {
  try {
    // Not compared with kType here, so a true result does not show which record it was.
    s.Serialize(type);
    s.Serialize(serverId);
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
    s.Serialize(sendTime);
    return true;
  } catch (int) {
    return false;
  }
}

bool STRU_CL_MS_PING_RS::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(serverId);
    s.Serialize(serverA);
    s.Serialize(serverB);
    s.Serialize(sendTime);
    return true;
  } catch (int) {
    return false;
  }
}

MEDIA_CTRL_RECORD_IO(STRU_CL_MS_PING_RQ)
MEDIA_CTRL_RECORD_IO(STRU_CL_MS_PING_RS)
