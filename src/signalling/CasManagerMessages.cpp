/*
 * Moves manager actions and member notices field by field in wire order, with the long forms
 * appending user records to the short ones. A stream exception becomes a false result.
 */
#include "signalling/CasManagerMessages.h"

bool STRU_CL_CAS_MANAGER_ON_USER_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(managerUserId);
    s.Serialize(targetUserId);
    s.Serialize(manageType);
    s.Serialize(parameter);
    s.Serialize(flag);
    s.Serialize(content, sizeof(content));
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_MANAGER_ON_USER_ID_V2::Serialize(CStdSerialize& s) {
  // The manager's record precedes the target's, in the same order as the two ids; a failure in an
  // earlier part skips the rest.
  return STRU_CL_CAS_MANAGER_ON_USER_ID::Serialize(s) && managerUserInfo.Serialize(s) && targetUserInfo.Serialize(s);
}

bool STRU_CL_CAS_SEND_NOTIFY_ID::Serialize(CStdSerialize& s) {
  try {
    s.Serialize(senderUserId);
    s.Serialize(value2);
    s.Serialize(value3);
    s.Serialize(notifyType);
    s.Serialize(content, sizeof(content));
    return true;
  } catch (...) {
    return false;
  }
}

bool STRU_CL_CAS_SEND_NOTIFY_ID_V2::Serialize(CStdSerialize& s) {
  return STRU_CL_CAS_SEND_NOTIFY_ID::Serialize(s) && senderUserInfo.Serialize(s);
}
