#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dataservice/UserItem.h"

// Helpers shared by the room event records.
namespace RoomEventUsers {

// The anonymous giver's id and display name.
constexpr int64_t kAnonymousUserId = 90000000;
constexpr const char* kAnonymousName = "神秘人";

// A new member named by its id (the placeholder when nobody knows the user).
std::shared_ptr<UserItem> placeholder(const std::string& userId);

// Renames the anonymous giver on the record it is given; true when it did.
bool applyAnonymousRule(UserItem& user);

// A new member from a gift notice: id, GB18030 name with the id as fallback, and
// the raw attribute word (its flags are not derived here).
std::shared_ptr<UserItem> fromNotice(int64_t userId, std::string_view gbName, uint64_t attributeWord);

// GB18030 text decoded; text that does not decode gives "".
std::string decode(std::string_view gb18030);

}  // namespace RoomEventUsers
