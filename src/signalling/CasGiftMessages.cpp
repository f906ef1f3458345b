/*
 * Field lists that carry the chat server's gift, flower and ask-action replies between a byte
 * stream and their structs. Each Serialize serves loading and storing alike, so the order of its
 * calls is the wire order. The longer forms run the shorter form first and append their own
 * fields, so a change to a base list shifts every form built on it. A stream exception ends as
 * false, and fields loaded before it keep their new values.
 */
#include "signalling/CasGiftMessages.h"

bool STRU_CL_CAS_ASK_ACTION_RS::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(srcUserId);
    s.Serialize(value3);
    s.Serialize(targetUserId);
    s.Serialize(actionType);
    s.Serialize(value);
    s.Serialize(value7);
    s.Serialize(message, sizeof(message));
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_ASK_ACTION_RS_V2::Serialize(CStdSerialize& s) {
  // The base call must be qualified: Serialize is not virtual, and a plain call would recurse into
  // this function. The && chain stops at the first part that fails, so a later record is not read
  // from a misplaced position.
  return STRU_CL_CAS_ASK_ACTION_RS::Serialize(s) && srcUserInfo.Serialize(s) && targetUserInfo.Serialize(s);
}

bool STRU_CL_CAS_ASK_ACTION_RS_V3::Serialize(CStdSerialize& s) {
  if (!STRU_CL_CAS_ASK_ACTION_RS_V2::Serialize(s)) return false;
  try {
    for (int64_t& v : extraValues) s.Serialize(v);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_PRESENT_GOODS_RS::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
    s.Serialize(targetUserId);
    s.Serialize(isPrivate);
    s.Serialize(giftId);
    s.Serialize(baseGiftId);
    s.Serialize(number);
    s.Serialize(result);
    s.Serialize(message, sizeof(message));
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_PRESENT_GOODS_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(srcUserId);
    s.Serialize(srcName, sizeof(srcName));
    s.Serialize(dstUserId);
    s.Serialize(dstName, sizeof(dstName));
    s.Serialize(giftId);
    s.Serialize(baseGiftId);
    s.Serialize(number);
    s.Serialize(value9, sizeof(value9));
  } catch (...) {
    return false;
  }
  // value10 has its own try because a body may end before it. On loading, that sets value10 to 0
  // and the record still counts as read; on storing, a last field that does not fit is left out
  // and the result is also true.
  try {
    s.Serialize(value10);
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    value10 = 0;
  }
  return true;
}

bool STRU_CL_CAS_PRESENT_GOODS_ID_V3::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(srcUserId);
    s.Serialize(srcName, sizeof(srcName));
    s.Serialize(srcByte);
    s.Serialize(srcValue);
    s.Serialize(srcAttributeWord);
    s.Serialize(dstUserId);
    s.Serialize(dstName, sizeof(dstName));
    s.Serialize(dstByte);
    s.Serialize(dstValue);
    s.Serialize(dstAttributeWord);
    s.Serialize(giftId);
    s.Serialize(baseGiftId);
    s.Serialize(number);
    s.Serialize(value15, sizeof(value15));
    s.Serialize(value16);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_PRESENT_GOODS_ID_V4::Serialize(CStdSerialize& s) {
  if (!STRU_CL_CAS_PRESENT_GOODS_ID_V3::Serialize(s)) return false;
  try {
    for (uint16_t& v : v4Values) s.Serialize(v);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_PRESENT_GOODS_ID_V5::Serialize(CStdSerialize& s) {
  // Layout of 1185: the V3 fields, the two 16-bit values of V4, then the two 64-bit values below.
  if (!STRU_CL_CAS_PRESENT_GOODS_ID_V4::Serialize(s)) return false;
  try {
    for (int64_t& v : v5Values) s.Serialize(v);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_SVR_ACS_PACKAGE_PRESENT_RS::Serialize(CStdSerialize& s) {
  try {
    for (int& v : values1to3) s.Serialize(v);
    s.Serialize(srcUserId);
    s.Serialize(dstUserId);
    s.Serialize(giftId);
    s.Serialize(baseGiftId);
    s.Serialize(value8);
    s.Serialize(number);
    s.Serialize(value10);
    s.Serialize(result);
    s.Serialize(message, sizeof(message));
    for (int64_t& v : values13to16) s.Serialize(v);
    for (uint8_t& v : values17to18) s.Serialize(v);
    for (int& v : values19to20) s.Serialize(v);
    s.Serialize(text21, sizeof(text21));
    s.Serialize(text22, sizeof(text22));
    s.Serialize(text23, sizeof(text23));
    return true;
  } catch (...) {
    return false;
  }
}
