/*
 * Copies six fields of a user record into a new extended record, whose follow-request state starts
 * at its defaults.
 */
#include "liveroom/UserItem_LiveExtend.h"

std::shared_ptr<UserItem_LiveExtend> UserItem_LiveExtend::initWithUserItem(const UserItem& user) {
  auto copy = std::make_shared<UserItem_LiveExtend>();
  copy->userID = user.userID;
  copy->userName = user.userName;
  copy->isSubscription = user.isSubscription;
  copy->userLocation = user.userLocation;
  copy->userIcon = user.userIcon;
  copy->rankList = user.rankList;
  return copy;
}
