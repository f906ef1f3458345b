/*
 * Turns a room change record into a new UserItem holding the user id and the changed part; the
 * other fields keep their defaults, so the result is no full member record.
 */
#include "signalling/UserItemFromRoomRecords.h"

#include <string>

#include "foundation/GB18030.h"
#include "foundation/StruRecord.h"

std::shared_ptr<UserItem> userItemWithUserInfoChange(const STRU_CL_CAS_USER_INFO_CHG_ID& record) {
  auto item = std::make_shared<UserItem>();
  item->userID = std::to_string(record.userId);
  item->userName = GB18030ToUTF8(StruRecord::TextOf(record.name)).value_or(std::string());
  return item;
}

std::shared_ptr<UserItem> userItemWithUserStateChange(const STRU_CL_CAS_USER_STATE_CHG_ID& record) {
  auto item = std::make_shared<UserItem>();
  item->userID = std::to_string(record.userId);
  // Goes through the setter so the derived flags follow the word.
  item->setUserStatusPropertyWithStatus(record.userState);
  return item;
}
