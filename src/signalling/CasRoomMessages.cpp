/*
 * Reads the chat server's messages field by field in wire order. A failure in the required part
 * makes Serialize return false, and the message counts as unreadable. Fields that may be absent at
 * the end sit in try blocks of their own and become zero when a read fails there. Lengths and
 * counts taken from the body are held to the size of their arrays.
 */
#include "signalling/CasRoomMessages.h"

#include <cstring>

using StruRecord::Require;

bool STRU_CL_CAS_LOGIN_ROOM_RS::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(value2);
    s.Serialize(result);
    s.Serialize(reason, sizeof(reason));
    s.Serialize(sessionKey);
    s.Serialize(keyLen);
    // keyLen comes from the body just before, and the field's 65 bytes are the limit. Whether the
    // length suits the cipher is checked in CasSession.
    s.Serialize(newKey, keyLen, sizeof(newKey));
    s.Serialize(value8);
    s.Serialize(roomProperty);
    s.Serialize(roomStatus);
    s.Serialize(value11);
    s.Serialize(value12);
    s.Serialize(value13);
    s.Serialize(mediaAddr, sizeof(mediaAddr));
    s.Serialize(mediaPort);
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(value16);
    s.Serialize(value17, sizeof(value17), sizeof(value17));
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    // value16 may have been read in full when value17 was cut short; both are reset so the pair is
    // either complete or zero.
    value16 = 0;
    std::memset(value17, 0, sizeof(value17));
  }
  return true;
}

bool STRU_CL_CAS_ENTRY_NEWUSER_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    Require(userInfo.Serialize(s));
  } catch (...) {
    return false;
  }
  // Three groups appended by later versions; once one is missing (or cut) the
  // later ones are not read, so a cut text never shifts bytes into them.
  bool more = true;
  try {
    s.Serialize(cardId, sizeof(cardId));
  } catch (...) {
    more = false;
  }
  if (!more && StruRecord::Loading(s)) std::memset(cardId, 0, sizeof(cardId));
  try {
    if (more) s.Serialize(extWord);
  } catch (...) {
    more = false;
  }
  // Also reached when cardId was the missing field, because more does not become true again.
  if (!more && StruRecord::Loading(s)) extWord = 0;
  try {
    if (more) s.Serialize(lastValue);
  } catch (...) {
    more = false;
  }
  if (!more && StruRecord::Loading(s)) lastValue = 0;
  return true;
}

bool STRU_CL_CAS_LEAVE_USER_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(userId);
    s.Serialize(value3);
    s.Serialize(value4, sizeof(value4));
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(value5, sizeof(value5));
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    // Clears the whole field, so no part of a cut text stays behind.
    std::memset(value5, 0, sizeof(value5));
  }
  return true;
}

bool STRU_CL_CAS_USER_INFO_CHG_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(userId);
    s.Serialize(value3);
    s.Serialize(name, sizeof(name));
    s.Serialize(lastValue);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_ROOM_PROPERTY::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(propertyType);
    s.Serialize(valueLen);
    // The length is signed on the wire: 0xFFFF reads as -1, which the cast below would turn into
    // 65535. A length of 512 is accepted and fills the buffer without a terminator, so readers
    // must go by valueLen.
    if (valueLen < 0 || valueLen > kMaxValue) return false;
    s.Serialize(value, static_cast<unsigned short>(valueLen), sizeof(value));
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_ROOM_PROPERTY_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(count);
    // With a count of 20, 15 properties are read and the rest of the body is left alone, while
    // count stays 20; loops over properties must use heldCount(). One unreadable property fails
    // the whole message.
    for (int i = 0; i < heldCount(); ++i) Require(properties[i].Serialize(s));
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_MANAGER_ON_ROOM_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(sourceUserId);
    s.Serialize(secondId);
    s.Serialize(actionType);
    s.Serialize(value4);
    // The order of these calls is the wire order. Moving flag up to match its place in the struct
    // would shift the fields before it.
    s.Serialize(flag);
    s.Serialize(content, sizeof(content));
    s.Serialize(sourceName, sizeof(sourceName));
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_CMS_INFO_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(flag);
    s.Serialize(value3);
    s.Serialize(mediaAddr, sizeof(mediaAddr));
    s.Serialize(mediaPort);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_KING_KICK_RS::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(value1);
    s.Serialize(value2);
    s.Serialize(mode);
    s.Serialize(kickedUserId);
    s.Serialize(value5);
    s.Serialize(message, sizeof(message));
    return true;
  } catch (...) {
    return false;
  }
}
