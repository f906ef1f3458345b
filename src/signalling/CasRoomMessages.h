#pragma once

#include <cstdint>
#include <vector>

#include "foundation/CStdSerialize.h"
#include "foundation/STRU_CHAT_USER_INFO.h"
#include "foundation/StruRecord.h"

// Messages of the chat server about the login, the members and the room.
// Fields named valueN are carried and not interpreted by the client.

// 1002: login reply.
struct STRU_CL_CAS_LOGIN_ROOM_RS {
  static constexpr uint16_t kMsgId = 1002;
  static constexpr uint8_t kAdmitted = 1;
  static constexpr int kMaxKey = 65;

  int64_t value1 = 0;
  int value2 = 0;
  uint8_t result = 0;
  char reason[256] = {};  // GB18030
  int sessionKey = 0;
  uint16_t keyLen = 0;
  char newKey[kMaxKey] = {};
  uint16_t value8 = 0;
  int roomProperty = 0;
  int roomStatus = 0;  // bit 4: the public chat is open
  int value11 = 0;
  uint8_t value12 = 0;
  uint8_t value13 = 0;
  char mediaAddr[16] = {};
  uint16_t mediaPort = 0;
  // Optional group.
  int64_t value16 = 0;
  char value17[32] = {};

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1005: a member entered.
struct STRU_CL_CAS_ENTRY_NEWUSER_ID {
  static constexpr uint16_t kMsgId = 1005;

  int value1 = 0;
  STRU_CHAT_USER_INFO userInfo{StruZeroFill{}};
  // Three optional fields, each its own group.
  char cardId[513] = {};  // GB18030, for the member's originalCardId
  int64_t extWord = 0;    // the member's V4 extension word
  int64_t lastValue = 0;

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1006: a member left.
struct STRU_CL_CAS_LEAVE_USER_ID {
  static constexpr uint16_t kMsgId = 1006;

  int value1 = 0;
  int64_t userId = 0;
  uint8_t value3 = 0;
  char value4[256] = {};
  char value5[513] = {};  // optional

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1013: a member's new name.
struct STRU_CL_CAS_USER_INFO_CHG_ID {
  static constexpr uint16_t kMsgId = 1013;

  int value1 = 0;
  int64_t userId = 0;
  int value3 = 0;
  char name[21] = {};  // GB18030
  uint16_t lastValue = 0;

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// One room property of 1016.
struct STRU_CL_CAS_ROOM_PROPERTY {
  static constexpr int kMaxValue = 512;
  enum : uint16_t { kRoomNotice = 3, kRoomStatus = 5 };

  uint16_t propertyType = 0;
  int16_t valueLen = 0;  // 0 to 512
  char value[kMaxValue] = {};

  bool Serialize(CStdSerialize& s);
};

// 1016: room properties.
struct STRU_CL_CAS_ROOM_PROPERTY_ID {
  static constexpr uint16_t kMsgId = 1016;
  static constexpr int kMaxProperties = 15;

  uint8_t count = 0;  // as read; at most 15 properties are held
  STRU_CL_CAS_ROOM_PROPERTY properties[kMaxProperties];

  int heldCount() const { return StruRecord::Bounded(count, kMaxProperties); }
  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1033: room management notice. The flag is stored first, travels fifth.
struct STRU_CL_CAS_MANAGER_ON_ROOM_ID {
  static constexpr uint16_t kMsgId = 1033;

  uint8_t flag = 0;  // a member's notice (type 4) is shown only when 1
  int64_t sourceUserId = 0;
  int64_t secondId = 0;
  uint8_t actionType = 0;  // 4 a member's notice; 5 and above a room notice
  uint32_t value4 = 0;
  char content[513] = {};    // GB18030
  char sourceName[21] = {};  // GB18030

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1057: media-server change.
struct STRU_CL_CAS_CMS_INFO_ID {
  static constexpr uint16_t kMsgId = 1057;

  int value1 = 0;
  uint8_t flag = 0;  // the client ignores the message when not 0
  int16_t value3 = 0;
  char mediaAddr[16] = {};
  uint16_t mediaPort = 0;

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1157: king-kick notice.
struct STRU_CL_CAS_KING_KICK_RS {
  static constexpr uint16_t kMsgId = 1157;

  int value1 = 0;
  int value2 = 0;
  uint8_t mode = 0;
  int64_t kickedUserId = 0;
  int64_t value5 = 0;
  char message[513] = {};  // GB18030

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1040 and 1041: one part of the member list. The records are made as they are
// read, so their storage never exceeds what the body actually holds, whatever
// count it announces.
template <class UserInfo>
struct CasUserInfoList {
  int value1 = 0;
  uint16_t count = 0;
  std::vector<UserInfo> users;

  bool Serialize(CStdSerialize& s) {
    try {
      s.Serialize(value1);
      s.Serialize(count);
      for (int i = 0; i < count; ++i) {
        if (static_cast<size_t>(i) == users.size()) users.emplace_back(StruZeroFill{});
        StruRecord::Require(users[i].Serialize(s));
      }
      return true;
    } catch (...) {
      return false;
    }
  }
};

struct STRU_CL_CAS_USER_INFO_LIST_ID_V4 : CasUserInfoList<STRU_CHAT_USER_INFO_V4> {
  static constexpr uint16_t kMsgId = 1040;
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

struct STRU_CL_CAS_USER_INFO_LIST_ID_V5 : CasUserInfoList<STRU_CHAT_USER_INFO_V5> {
  static constexpr uint16_t kMsgId = 1041;
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};
