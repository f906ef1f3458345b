#pragma once

#include <cstdint>

#include "foundation/CStdSerialize.h"
#include "foundation/STRU_CHAT_USER_INFO.h"
#include "foundation/StruRecord.h"

// Gift, flower and ask-action replies sent by the chat server. Fields named
// valueN are carried and not interpreted by the client.

// 1030: ask-action reply.
struct STRU_CL_CAS_ASK_ACTION_RS {
  static constexpr uint16_t kMsgId = 1030;
  enum : uint8_t { kTextReply = 0, kFlowerNumber = 17, kPresentFlowers = 18 };

  int value1 = 0;
  int64_t srcUserId = 0;
  int value3 = 0;
  int64_t targetUserId = 0;
  uint8_t actionType = 0;
  int value = 0;  // 17: own flower count; 18: number of flowers
  int value7 = 0;
  char message[256] = {};  // GB18030

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1176: 1030 with both members' records.
struct STRU_CL_CAS_ASK_ACTION_RS_V2 : STRU_CL_CAS_ASK_ACTION_RS {
  static constexpr uint16_t kMsgId = 1176;

  STRU_CHAT_USER_INFO_V5 srcUserInfo{StruZeroFill{}};
  STRU_CHAT_USER_INFO_V5 targetUserInfo{StruZeroFill{}};

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1184: 1176 and three values.
struct STRU_CL_CAS_ASK_ACTION_RS_V3 : STRU_CL_CAS_ASK_ACTION_RS_V2 {
  static constexpr uint16_t kMsgId = 1184;

  int64_t extraValues[3] = {};

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1046: gift reply; the client reads only the message.
struct STRU_CL_CAS_PRESENT_GOODS_RS {
  static constexpr uint16_t kMsgId = 1046;

  int roomId = 0;
  int64_t userId = 0;
  int sessionKey = 0;
  int64_t targetUserId = 0;
  uint8_t isPrivate = 0;
  int giftId = 0;
  int baseGiftId = 0;
  int number = 0;
  uint8_t result = 0;
  char message[256] = {};  // GB18030

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1047: gift notice.
struct STRU_CL_CAS_PRESENT_GOODS_ID {
  static constexpr uint16_t kMsgId = 1047;

  int value1 = 0;
  int64_t srcUserId = 0;
  char srcName[21] = {};  // not interpreted
  int64_t dstUserId = 0;
  char dstName[21] = {};  // not interpreted
  uint32_t giftId = 0;
  uint32_t baseGiftId = 0;
  int number = 0;
  char value9[256] = {};
  int value10 = 0;  // optional

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// The first part of the long gift notices 1174 and 1185; no message of its own.
struct STRU_CL_CAS_PRESENT_GOODS_ID_V3 {
  int value1 = 0;
  int64_t srcUserId = 0;
  char srcName[21] = {};  // GB18030
  uint8_t srcByte = 0;
  int srcValue = 0;
  int64_t srcAttributeWord = 0;
  int64_t dstUserId = 0;
  char dstName[21] = {};  // GB18030
  uint8_t dstByte = 0;
  int dstValue = 0;
  int64_t dstAttributeWord = 0;
  int giftId = 0;
  int baseGiftId = 0;
  int number = 0;
  char value15[256] = {};
  int value16 = 0;

  bool Serialize(CStdSerialize& s);
};

// 1174: gift notice, long form.
struct STRU_CL_CAS_PRESENT_GOODS_ID_V4 : STRU_CL_CAS_PRESENT_GOODS_ID_V3 {
  static constexpr uint16_t kMsgId = 1174;

  uint16_t v4Values[2] = {};

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1185: gift notice, V5.
struct STRU_CL_CAS_PRESENT_GOODS_ID_V5 : STRU_CL_CAS_PRESENT_GOODS_ID_V4 {
  static constexpr uint16_t kMsgId = 1185;

  int64_t v5Values[2] = {};

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 20001: package-gift reply.
struct STRU_SVR_ACS_PACKAGE_PRESENT_RS {
  static constexpr uint16_t kMsgId = 20001;
  static constexpr uint8_t kSucceeded = 1;

  int values1to3[3] = {};
  int64_t srcUserId = 0;
  int64_t dstUserId = 0;
  int64_t giftId = 0;
  int baseGiftId = 0;
  int value8 = 0;
  int number = 0;
  int value10 = 0;
  uint8_t result = 0;
  char message[256] = {};  // GB18030
  int64_t values13to16[4] = {};
  uint8_t values17to18[2] = {};
  int values19to20[2] = {};
  char text21[41] = {};
  char text22[21] = {};
  char text23[21] = {};

  bool Serialize(CStdSerialize& s);
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};
