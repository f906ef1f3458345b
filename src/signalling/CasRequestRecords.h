#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"
#include "foundation/STRU_CHAT_USER_INFO.h"
#include "foundation/StruRecord.h"

// Requests the client sends to a room's chat server (and the user-state change,
// which also comes back). Most begin with the head: room id, own user id and the
// session key of the login reply.

// 1039: login.
struct STRU_CL_CAS_LOGIN_ROOM_RQ_V3 {
  static constexpr uint16_t kMsgId = 1039;
  static constexpr uint16_t kClientVersion = 1000;
  static constexpr int kLoginUserState = 0x3FF5FFFF;
  static constexpr int kIosBrandValue = 16;
  static constexpr int kMaxExtra = 513;

  int roomId = 0;
  uint16_t clientVersion = kClientVersion;
  char roomPwd[33] = {};  // GB18030, at most 32 bytes
  char token[32] = {};    // first 32 token bytes, zero-filled
  uint16_t extraLen = 0;  // count of extraData
  char extraData[kMaxExtra] = {};
  STRU_CHAT_USER_INFO userInfo{StruZeroFill{}};
  // Optional group 1: what an older peer's login lacks reads as ISP 2 and 255.
  uint8_t ispType = 2;
  uint8_t ninthValue = 255;
  // Optional group 2.
  int tenthValue = 0;
  // Optional group 3.
  uint16_t eleventhValue = 0;
  uint16_t twelfthValue = kClientVersion;

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1003: ask for one kind of room information.
struct STRU_CL_CAS_SERVER_INFO_RQ {
  static constexpr uint16_t kMsgId = 1003;
  enum : uint16_t { kUserList = 0, kMediaConfig = 1, kRoomProperty = 2, kGiftList = 3, kMediaServers = 6 };

  int roomId = 0;
  int64_t userId = 0;
  int sessionKey = 0;
  uint16_t infoType = 0;
  int64_t trailingValue = 0;

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1010: a manager's action on a member.
struct STRU_CL_CAS_MANAGER_ON_USER_RQ {
  static constexpr uint16_t kMsgId = 1010;
  enum : uint8_t { kKickOut = 0, kTextChat = 3 };
  static constexpr uint32_t kKickParameter = 30;

  int roomId = 0;
  int64_t userId = 0;
  int sessionKey = 0;
  uint8_t manageType = 0;
  int64_t targetUserId = 0;
  uint32_t parameter = 0;
  char reason[513] = {};  // GB18030, at most 512 bytes

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1015, both directions: a member's new user-state word.
struct STRU_CL_CAS_USER_STATE_CHG_ID {
  static constexpr uint16_t kMsgId = 1015;

  int roomId = 0;
  int64_t userId = 0;
  int sessionKey = 0;
  int userState = 0;

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1027: switch a microphone's audio or video on or off.
struct STRU_CL_CAS_RES_REQUEST_RQ {
  static constexpr uint16_t kMsgId = 1027;
  enum : uint8_t { kAudioOn = 0, kAudioOff = 1, kVideoOn = 2, kVideoOff = 3 };

  int roomId = 0;
  int64_t userId = 0;
  int sessionKey = 0;
  uint8_t resType = 0;
  int micIndex = 0;  // slot in the low 16 bits, high 16 bits 0

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1035: keep-alive.
struct STRU_CL_CAS_ALIVE_ID {
  static constexpr uint16_t kMsgId = 1035;
  static constexpr int kMaxExtra = 512;

  int roomId = 0;
  int64_t userId = 0;
  int sessionKey = 0;
  // Optional group.
  uint16_t extraLen = 0;
  char extraData[kMaxExtra] = {};

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1045: send a gift.
struct STRU_CL_CAS_PRESENT_GOODS_RQ {
  static constexpr uint16_t kMsgId = 1045;

  int roomId = 0;
  int64_t userId = 0;
  int sessionKey = 0;
  int64_t targetUserId = 0;
  uint8_t isPrivate = 0;
  int giftId = 0;
  int baseGiftId = 0;
  int number = 0;

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1182: send a package gift (no session key; a 64-bit gift id).
struct STRU_CAS_CL_PACKAGE_PRESENT_RQ {
  static constexpr uint16_t kMsgId = 1182;

  int roomId = 0;
  int64_t userId = 0;
  int64_t targetUserId = 0;
  int64_t giftId = 0;
  int baseGiftId = 0;
  int number = 0;

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};
