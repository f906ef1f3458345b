/*
 * Carries chat lines and ask actions; a chat line has two layers. Serialize moves the outer record
 * and treats the content as one block, while packDataBuff and unpackDataBuff convert that block
 * from and to the style values, font name and text. To send the parts, call packDataBuff before
 * Pack; to read them, call unpackDataBuff after UnPack.
 */
#include "signalling/CasMessageRecords.h"

#include <cstring>

using StruRecord::Require;

bool STRU_CL_CAS_MESSAGE_DATA_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(srcUserId);
    s.Serialize(sessionKey);
    s.Serialize(dstUserId);
    s.Serialize(isPrivate);
    s.Serialize(contentLen);
    // contentLen has to go first: on loading, this call takes its length from the value just read,
    // with the array size as the limit.
    s.Serialize(content, contentLen, sizeof(content));
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(trailingFlag);
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    // A body that ends before the flag is still accepted; the reset removes a value left from
    // earlier use.
    trailingFlag = 0;
  }
  return true;
}

namespace {

template <class T>
void put(char*& p, T value) {
  // Copied bytewise because p may be unaligned for T: styleValue2, four bytes wide, starts at
  // offset 2 of the content.
  std::memcpy(p, &value, sizeof(T));
  p += sizeof(T);
}

}  // namespace

int STRU_CL_CAS_MESSAGE_DATA_ID::packDataBuff() {
  const size_t total = kContentHead + fontName.size() + text.size();
  // A 4-byte font name and a 10-byte text give 16 + 4 + 10 = 30. The limit leaves 2033 bytes for
  // both together, so the 16-bit casts below cannot truncate.
  if (total > static_cast<size_t>(kMaxContent)) return 0;
  char* p = content;
  put(p, styleValue1);
  put(p, styleValue2);
  put(p, styleValue3);
  put(p, styleValue4);
  put(p, static_cast<uint16_t>(fontName.size()));
  std::memcpy(p, fontName.data(), fontName.size());
  p += fontName.size();
  put(p, static_cast<uint16_t>(text.size()));
  std::memcpy(p, text.data(), text.size());
  contentLen = static_cast<uint16_t>(total);
  return static_cast<int>(total);
}

bool STRU_CL_CAS_MESSAGE_DATA_ID::unpackDataBuff() {
  // Only the content's own bytes are read, never the rest of the array.
  const int length = contentLen > kMaxContent ? kMaxContent : contentLen;
  try {
    CStdSerialize s(content, length, CStdSerialize::LOAD);
    s.Serialize(styleValue1);
    s.Serialize(styleValue2);
    s.Serialize(styleValue3);
    s.Serialize(styleValue4);
    uint16_t f = 0;
    s.Serialize(f);
    std::string font(f, '\0');
    s.Serialize(font.data(), f, f);
    uint16_t t = 0;
    s.Serialize(t);
    std::string body(t, '\0');
    s.Serialize(body.data(), t, t);
    fontName = std::move(font);
    text = std::move(body);
    return true;
  } catch (...) {
    // Only the two strings are cleared; style values read before the failure stay as read.
    fontName.clear();
    text.clear();
    return false;
  }
}

bool STRU_CL_CAS_MESSAGE_DATA_ID_V2::Serialize(CStdSerialize& s) {
  if (!STRU_CL_CAS_MESSAGE_DATA_ID::Serialize(s)) return false;
  return srcUserInfo.Serialize(s) && dstUserInfo.Serialize(s);
}

bool STRU_CL_CAS_ASK_ACTION_RQ::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(srcUserId);
    s.Serialize(sessionKey);
    s.Serialize(targetUserId);
    s.Serialize(actionType);
    s.Serialize(parameter);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_ASK_ACTION_RQ_V2::Serialize(CStdSerialize& s) {
  if (!STRU_CL_CAS_ASK_ACTION_RQ::Serialize(s)) return false;
  return srcUserInfo.Serialize(s) && targetUserInfo.Serialize(s);
}

bool STRU_CL_CAS_ASK_ACTION_RQ_V3::Serialize(CStdSerialize& s) {
  if (!STRU_CL_CAS_ASK_ACTION_RQ_V2::Serialize(s)) return false;
  try {
    for (int64_t& v : extraValues) s.Serialize(v);
    return true;
  } catch (...) {
    return false;
  }
}
