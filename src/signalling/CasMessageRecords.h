#pragma once

#include <cstdint>
#include <string>

#include "foundation/CStdSerialize.h"
#include "foundation/STRU_CHAT_USER_INFO.h"
#include "foundation/StruRecord.h"

// 1007, both directions: one chat line. Its content block carries four style
// values, a font name and the text, all GB18030 where they are text.
struct STRU_CL_CAS_MESSAGE_DATA_ID {
  static constexpr uint16_t kMsgId = 1007;
  static constexpr int kMaxContent = 2049;
  static constexpr int kContentHead = 16;  // the fixed part of the content
  static constexpr uint16_t kDefaultStyleValue3 = 11;

  int roomId = 0;
  int64_t srcUserId = 0;
  int sessionKey = 0;
  uint8_t isPrivate = 0;  // stored here, travels after the receiver id
  int64_t dstUserId = 0;
  uint16_t contentLen = 0;
  char content[kMaxContent] = {};
  uint8_t trailingFlag = 0;  // optional

  // The content's parts: packDataBuff writes them into `content`,
  // unpackDataBuff reads them back out.
  uint16_t styleValue1 = 0;
  uint32_t styleValue2 = 0;
  uint16_t styleValue3 = 0;
  uint32_t styleValue4 = 0;
  std::string fontName;  // raw bytes
  std::string text;      // raw GB18030 bytes

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }

  // Builds the content from the parts; returns its length L = 16 + F + T, also
  // stored in contentLen, or 0 (content untouched) when it would not fit.
  int packDataBuff();
  // Splits the first contentLen bytes of the content into the parts; false when
  // a count reaches past them (the parts are then cleared).
  bool unpackDataBuff();
};

// 1173, received: the chat line with both members' records.
struct STRU_CL_CAS_MESSAGE_DATA_ID_V2 : STRU_CL_CAS_MESSAGE_DATA_ID {
  static constexpr uint16_t kMsgId = 1173;

  STRU_CHAT_USER_INFO_V5 srcUserInfo{StruZeroFill{}};
  STRU_CHAT_USER_INFO_V5 dstUserInfo{StruZeroFill{}};

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) = delete;  // received only
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1029, both directions: ask action (17 own flower count, 18 give flowers).
struct STRU_CL_CAS_ASK_ACTION_RQ {
  static constexpr uint16_t kMsgId = 1029;
  enum : uint8_t { kAskFlowerNumber = 17, kPresentFlowers = 18 };

  int roomId = 0;
  int64_t srcUserId = 0;
  int sessionKey = 0;
  int64_t targetUserId = 0;
  uint8_t actionType = 0;
  uint32_t parameter = 0;

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) { return StruRecord::Pack(*this, kMsgId, buffer, capacity); }
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1175, received: the ask action with both members' records.
struct STRU_CL_CAS_ASK_ACTION_RQ_V2 : STRU_CL_CAS_ASK_ACTION_RQ {
  static constexpr uint16_t kMsgId = 1175;

  STRU_CHAT_USER_INFO_V5 srcUserInfo{StruZeroFill{}};
  STRU_CHAT_USER_INFO_V5 targetUserInfo{StruZeroFill{}};

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) = delete;  // received only
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};

// 1183, received: 1175 and three values the client does not interpret.
struct STRU_CL_CAS_ASK_ACTION_RQ_V3 : STRU_CL_CAS_ASK_ACTION_RQ_V2 {
  static constexpr uint16_t kMsgId = 1183;

  int64_t extraValues[3] = {};

  bool Serialize(CStdSerialize& s);
  int Pack(char* buffer, int capacity) = delete;  // received only
  bool UnPack(char* data, int length) { return StruRecord::UnPack(*this, data, length); }
};
