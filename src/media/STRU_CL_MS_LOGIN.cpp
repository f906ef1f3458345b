/*
 * Carries the media login request and its reply through a CStdSerialize: a fixed head first, then
 * fields grouped into tails. Each tail gives MediaCtrlRecord::Tail two callbacks, one that carries
 * the fields and one that sets their defaults. An int thrown on the way ends the record with
 * false.
 */
#include "media/STRU_CL_MS_LOGIN.h"

#include <cstring>

#include "media/MediaCtrlRecord.h"

bool STRU_CL_MS_LOGIN_RQ::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
    s.Serialize(fixedA);
    s.Serialize(fixedB);
    s.Serialize(fixedC);
    // Both callbacks must cover the same fields: one missing from the second would keep its old
    // value when the defaults are set.
    MediaCtrlRecord::Tail(
        s,
        [&] {
          s.Serialize(mediaVersion);
          s.Serialize(micType);
          s.Serialize(mic);
        },
        [&] {
          mediaVersion = 0;
          micType = 0;
          mic = 0;
        });
    MediaCtrlRecord::Tail(
        s, [&] { s.Serialize(reserved, sizeof(reserved), sizeof(reserved)); },
        [&] { std::memset(reserved, 0, sizeof(reserved)); });
    return true;
  } catch (int) {
    return false;
  }
}

bool STRU_CL_MS_LOGIN_RS::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(result);
    s.Serialize(serverA);
    s.Serialize(serverB);
    s.Serialize(serverC);
    s.Serialize(serverD);
    MediaCtrlRecord::Tail(
        s,
        [&] {
          s.Serialize(jitterDelay);
          s.Serialize(micType);
          s.Serialize(mic);
        },
        [&] {
          // The default is 2200 here, not zero, the same as in a newly built reply.
          jitterDelay = kDefaultJitterDelay;
          micType = 0;
          mic = 0;
        });
    return true;
  } catch (int) {
    return false;
  }
}

MEDIA_CTRL_RECORD_IO(STRU_CL_MS_LOGIN_RQ)
MEDIA_CTRL_RECORD_IO(STRU_CL_MS_LOGIN_RS)
