/*
 * Turns the client's requests into wire bytes and back. Each Serialize is one walk over the fields
 * in wire order, and the stream decides whether the walk writes or reads, so both directions share
 * one layout. Anything thrown in the required part makes the result false; a missing optional tail
 * of the login or the keep-alive does not.
 */
#include "signalling/CasRequestRecords.h"

using StruRecord::Require;

bool STRU_CL_CAS_LOGIN_ROOM_RQ_V3::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(clientVersion);
    s.Serialize(roomPwd, sizeof(roomPwd));
    s.Serialize(token, sizeof(token), sizeof(token));
    s.Serialize(extraLen);
    // extraLen has to travel first: on reading it is the count just received, and the field's size
    // is passed along as the limit.
    s.Serialize(extraData, extraLen, sizeof(extraData));
    Require(userInfo.Serialize(s));
  } catch (...) {
    return false;
  }
  // Each later protocol version appended one group; an older login ends at a
  // group boundary, so once a group is missing the later ones are not read.
  bool more = true;
  try {
    s.Serialize(ispType);
    s.Serialize(ninthValue);
  } catch (...) {
    more = false;
  }
  // A group counts as whole or absent. A body that ends right after an ispType of 5 still reads as
  // 2 and 255. On writing, the record's own values stay.
  if (!more && StruRecord::Loading(s)) {
    ispType = 2;
    ninthValue = 255;
  }
  try {
    if (more) s.Serialize(tenthValue);
  } catch (...) {
    more = false;
  }
  if (!more && StruRecord::Loading(s)) tenthValue = 0;
  try {
    if (more) {
      s.Serialize(eleventhValue);
      s.Serialize(twelfthValue);
    }
  } catch (...) {
    more = false;
  }
  if (!more && StruRecord::Loading(s)) {
    eleventhValue = 0;
    // The fallback is the version this same body announced, not kClientVersion: a login with
    // clientVersion 900 gets 900 here.
    twelfthValue = clientVersion;
  }
  return true;
}

bool STRU_CL_CAS_SERVER_INFO_RQ::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
    s.Serialize(infoType);
    s.Serialize(trailingValue);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_MANAGER_ON_USER_RQ::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
    s.Serialize(manageType);
    s.Serialize(targetUserId);
    s.Serialize(parameter);
    s.Serialize(reason, sizeof(reason));
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_USER_STATE_CHG_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
    s.Serialize(userState);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_RES_REQUEST_RQ::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
    s.Serialize(resType);
    s.Serialize(micIndex);
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_ALIVE_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(extraLen);
    s.Serialize(extraData, extraLen, sizeof(extraData));
  } catch (...) {
    if (!StruRecord::Loading(s)) return true;
    // extraLen may already hold a count whose bytes did not arrive, so it is cleared together with
    // the buffer.
    extraLen = 0;
    std::memset(extraData, 0, sizeof(extraData));
  }
  return true;
}

bool STRU_CL_CAS_PRESENT_GOODS_RQ::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(sessionKey);
    s.Serialize(targetUserId);
    s.Serialize(isPrivate);
    s.Serialize(giftId);
    s.Serialize(baseGiftId);
    s.Serialize(number);
    return true;
  } catch (...) {
    return false;
  }
}

// targetUserId directly follows userId here, whereas STRU_CL_CAS_PRESENT_GOODS_RQ has the session
// key between them, so the two walks cannot be shared.
bool STRU_CAS_CL_PACKAGE_PRESENT_RQ::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(userId);
    s.Serialize(targetUserId);
    s.Serialize(giftId);
    s.Serialize(baseGiftId);
    s.Serialize(number);
    return true;
  } catch (...) {
    return false;
  }
}
