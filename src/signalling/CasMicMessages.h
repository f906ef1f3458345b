#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"
#include "foundation/RoomMediaRecords.h"
#include "foundation/StruRecord.h"

// Messages of the chat server about the microphones and the media servers. Each
// list keeps its count as read and holds at most its array; readers stop at
// heldCount().

// 1024: the members waiting for a microphone, in queue order.
struct STRU_CL_CAS_MIC_ORDER_ID {
  static constexpr uint16_t kMsgId = 1024;
  static constexpr int kMaxUsers = 25;

  uint8_t count = 0;
  int64_t userIds[kMaxUsers] = {};
  uint8_t flag = 1;  // optional, not interpreted

  int heldCount() const { return StruRecord::Bounded(count, kMaxUsers); }
  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1025: state of the microphones. The optional value and flag are stored ahead
// of the count but travel after the list.
struct STRU_CL_CAS_MIC_STATE_ID {
  static constexpr uint16_t kMsgId = 1025;
  static constexpr int kMaxStates = 15;

  int value = 0;     // optional, not interpreted
  uint8_t flag = 0;  // optional; the client ignores the message when not 0
  int16_t count = 0;
  STRU_MIC_STATE_INFO states[kMaxStates];

  int heldCount() const { return StruRecord::Bounded(count, kMaxStates); }
  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1026: speaker and channels of one microphone.
struct STRU_CL_CAS_SPEAKER_CHANNEL_ID {
  static constexpr uint16_t kMsgId = 1026;

  int value1 = 0;
  int64_t speakerUserId = 0;
  int value3 = 0;
  int16_t micIndex = 0;
  int audioChannelId = 0;
  int videoChannelId = 0;
  uint8_t flag = 0;  // optional; the client ignores the message when not 0

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1031: the media-server list.
struct STRU_CL_CAS_SERVER_ADDR_ID {
  static constexpr uint16_t kMsgId = 1031;
  static constexpr int kMaxServers = 25;

  int value1 = 0;
  int value2 = 0;
  int16_t count = 0;
  STRU_SVR_ADDR_INFO servers[kMaxServers];

  int heldCount() const { return StruRecord::Bounded(count, kMaxServers); }
  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};
