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

bool applyAnonymousRule(UserItem& user) {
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
