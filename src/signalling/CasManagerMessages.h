#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"
#include "foundation/STRU_CHAT_USER_INFO.h"
#include "foundation/StruRecord.h"

// Manager actions and member notices sent by the chat server.

// 1011: a manager's action on a member. The flag is stored first, travels fifth.
struct STRU_CL_CAS_MANAGER_ON_USER_ID {
  static constexpr uint16_t kMsgId = 1011;
  enum : uint8_t {
    kKickOut = 0,
    kMicChange = 1,
    kTempManager = 2,
    kTextChat = 3,
    kKickOut2 = 4,
    kMicChange2 = 5,
    kRoleChange = 11,
    kNoticeAndRoleChange = 16,
  };

  uint8_t flag = 0;  // not interpreted
  int64_t managerUserId = 0;
  int64_t targetUserId = 0;
  uint8_t manageType = 0;
  uint32_t parameter = 0;
  char content[513] = {};  // GB18030

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1179: 1011 with both members' records.
struct STRU_CL_CAS_MANAGER_ON_USER_ID_V2 : STRU_CL_CAS_MANAGER_ON_USER_ID {
  static constexpr uint16_t kMsgId = 1179;

  STRU_CHAT_USER_INFO_V5 managerUserInfo{StruZeroFill{}};
  STRU_CHAT_USER_INFO_V5 targetUserInfo{StruZeroFill{}};

  STRU_CL_CAS_MANAGER_ON_USER_ID_V2() = default;
  // The six fields of a version-1 notice; both user records stay empty.
  explicit STRU_CL_CAS_MANAGER_ON_USER_ID_V2(const STRU_CL_CAS_MANAGER_ON_USER_ID& v1)
      : STRU_CL_CAS_MANAGER_ON_USER_ID(v1) {}

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// A notice from a member; the first part of 1180, no message of its own.
struct STRU_CL_CAS_SEND_NOTIFY_ID {
  static constexpr uint8_t kHandledNotifyType = 2;

  int64_t senderUserId = 0;
  int value2 = 0;
  int value3 = 0;
  uint8_t notifyType = 0;
  char content[256] = {};  // GB18030

  bool Serialize(CStdSerialize& s);
};

// 1180: the notice with the sender's record.
struct STRU_CL_CAS_SEND_NOTIFY_ID_V2 : STRU_CL_CAS_SEND_NOTIFY_ID {
  static constexpr uint16_t kMsgId = 1180;

  STRU_CHAT_USER_INFO_V5 senderUserInfo{StruZeroFill{}};

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};
