/*
 * Makes or finds the users that room events refer to. A lookup by id tries the session first and
 * falls back to a placeholder, while a notice with its own names gets a fresh member without any
 * lookup.
 */
#include "signalling/RoomEventUsers.h"

#include <cstdlib>

#include "foundation/GB18030.h"

namespace RoomEventUsers {

std::shared_ptr<UserItem> placeholder(const std::string& userId) {
  auto user = std::make_shared<UserItem>();
  user->userID = userId;
  user->userName = userId;
  return user;
}

std::shared_ptr<UserItem> userFor(const std::shared_ptr<RoomUserSource>& source, int64_t id, AnonymousGiver rule) {
  const std::string text = std::to_string(id);
  std::shared_ptr<UserItem> user = source ? source->getUserItemWithUserId(text) : nullptr;
  if (!user) user = placeholder(text);
  // The rename follows the fallback, so a placeholder for id 90000000 is renamed too. The source
  // hears of it only when the rule matched and a source exists.
  if (rule == AnonymousGiver::kRenamed && applyAnonymousRule(*user) && source) source->userItemRenamed(*user);
  return user;
}

bool applyAnonymousRule(UserItem& user) {
  // Text that is not a number parses as 0, which does not match, so such a user keeps its name.
  if (std::strtoll(user.userID.c_str(), nullptr, 10) != kAnonymousUserId) return false;
  user.userName = kAnonymousName;
  return true;
}

std::shared_ptr<UserItem> fromNotice(int64_t userId, std::string_view gbName, uint64_t attributeWord) {
  auto user = std::make_shared<UserItem>();
  user->userID = std::to_string(userId);
  user->userName = RoomBaseItem::getNotNullNameWithName(decode(gbName), user->userID);
  user->userEquipState = attributeWord;
  return user;
}

std::string decode(std::string_view gb18030) { return GB18030ToUTF8(gb18030).value_or(std::string()); }

}  // namespace RoomEventUsers

std::shared_ptr<UserItem> RoomUserSource::getUserItemWithUserId(const std::string&) const { return nullptr; }
