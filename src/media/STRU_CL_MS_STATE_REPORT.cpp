/*
 * Carries the client's reception report, with a variable number of channel entries, and the
 * server's reply to it. The report sends its fixed fields up to count, then as many entries as
 * ChannelsCarried allows. An int thrown inside an entry passes through to the report's own catch,
 * which returns false.
 */
#include "media/STRU_CL_MS_STATE_REPORT.h"

#include "media/MediaCtrlRecord.h"

void STRU_CL_CHANNEL_STATE::Serialize(CStdSerialize& s) {
  s.Serialize(ssrc);
  s.Serialize(received);
  s.Serialize(dropped);
  s.Serialize(requested);
  s.Serialize(lost);
}

int STRU_CL_MS_STATE_REPORT_V3::ChannelsCarried() const {
  // Keeps the loop inside channels for whatever count holds: -1 gives 0 entries, 4 gives 4 and 9
  // gives 6.
  if (count <= 0) return 0;
  return count > kMaxChannels ? kMaxChannels : count;
}

bool STRU_CL_MS_STATE_REPORT_V3::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
    s.Serialize(bandwidth);
    s.Serialize(sendTime);
    s.Serialize(listenFlag);
    s.Serialize(reportKind);
    s.Serialize(delay);
    s.Serialize(micType);
    s.Serialize(mic);
    s.Serialize(count);
    // Has to come after count is carried, since on reading the number of entries depends on the
    // value just read; count itself is not clamped.
    const int carried = ChannelsCarried();
    for (int i = 0; i < carried; ++i) channels[i].Serialize(s);
    return true;
  } catch (int) {
    return false;
  }
}

bool STRU_CL_MS_STATE_REPORT_RS::Serialize(CStdSerialize& s) noexcept {
  try {
    s.Serialize(type);
    s.Serialize(userId);
    s.Serialize(sendTime);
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

MEDIA_CTRL_RECORD_IO(STRU_CL_MS_STATE_REPORT_V3)
MEDIA_CTRL_RECORD_IO(STRU_CL_MS_STATE_REPORT_RS)
