#pragma once

#include <memory>

#include "dataservice/UserItem.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CasRoomMessages.h"

// Builders of a UserItem from the two room records that carry only part of a member. They
// sit here, beside the records, because UserItem's library (dataservice) lies below the
// room records' library and cannot see them. Pure functions, callable from any thread.

// A record holding the user id (decimal) and the name of a name change (1013), decoded
// from GB18030; an undecodable name leaves the name empty.
std::shared_ptr<UserItem> userItemWithUserInfoChange(const STRU_CL_CAS_USER_INFO_CHG_ID& record);

// A record holding the user id (decimal) and the user-state word of a state change (1015),
// with the flags derived from the word.
std::shared_ptr<UserItem> userItemWithUserStateChange(const STRU_CL_CAS_USER_STATE_CHG_ID& record);
