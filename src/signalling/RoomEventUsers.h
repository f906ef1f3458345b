#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dataservice/UserItem.h"
#include "signalling/RoomUserSource.h"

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

// Whether a record renames the anonymous giver it is handed (chat lines and gifts do).
enum class AnonymousGiver { kKept, kRenamed };

// The source's user for `id`, or a placeholder named by the id when there is no source or it
// answers nothing. With AnonymousGiver::kRenamed the anonymous giver is renamed, and the rename
// reported to the source, which decides how its own member follows.
std::shared_ptr<UserItem> userFor(const std::shared_ptr<RoomUserSource>& source, int64_t id, AnonymousGiver rule);

// GB18030 text decoded; text that does not decode gives "".
std::string decode(std::string_view gb18030);

}  // namespace RoomEventUsers
