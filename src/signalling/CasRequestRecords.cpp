#include "signalling/CasRequestRecords.h"

using StruRecord::Require;

bool STRU_CL_CAS_LOGIN_ROOM_RQ_V3::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(roomId);
    s.Serialize(clientVersion);
    s.Serialize(roomPwd, sizeof(roomPwd));
    s.Serialize(token, sizeof(token), sizeof(token));
    s.Serialize(extraLen);
    s.Serialize(extraData, extraLen, sizeof(extraData));
    Require(userInfo.Serialize(s));
  } catch (...) {
    return false;
  }
  try {
    s.Serialize(ispType);
    s.Serialize(ninthValue);
  } catch (...) {
    ispType = 2;
    ninthValue = 255;
  }
  try {
    s.Serialize(tenthValue);
  } catch (...) {
    tenthValue = 0;
  }
  try {
    s.Serialize(eleventhValue);
    s.Serialize(twelfthValue);
  } catch (...) {
    eleventhValue = 0;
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
