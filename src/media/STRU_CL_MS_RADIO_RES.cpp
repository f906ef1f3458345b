/*
 * Carries the listen or stop request and the server's reply through a CStdSerialize, each as a
 * fixed head and one tail. The tail names the microphone by micType and mic, and its second
 * callback sets both to 0. An int thrown by the serialiser makes the result false.
 */
#include "media/STRU_CL_MS_RADIO_RES.h"

#include "media/MediaCtrlRecord.h"

bool STRU_CL_MS_RADIO_RES_RQ::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
    s.Serialize(operation);
    s.Serialize(bandwidth);
    MediaCtrlRecord::Tail(
        s,
        [&] {
          s.Serialize(micType);
          s.Serialize(mic);
        },
        [&] {
          micType = 0;
          mic = 0;
        });
    return true;
  } catch (int) {
    // Nothing is rolled back: fields handled before the throw keep their new values.
    return false;
  }
}

bool STRU_CL_MS_RADIO_RES_RS::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(operation);
    s.Serialize(serverData);
    s.Serialize(result);
    MediaCtrlRecord::Tail(
        s,
        [&] {
          s.Serialize(micType);
          s.Serialize(mic);
        },
        [&] {
          micType = 0;
          mic = 0;
        });
    return true;
  } catch (int) {
    return false;
  }
}

MEDIA_CTRL_RECORD_IO(STRU_CL_MS_RADIO_RES_RQ)
MEDIA_CTRL_RECORD_IO(STRU_CL_MS_RADIO_RES_RS)
