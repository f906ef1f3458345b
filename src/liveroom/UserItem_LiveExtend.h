#pragma once

#include <cstdint>
#include <memory>

#include "dataservice/UserItem.h"

// A performer's record copied for the room's performer strip, with the state of a follow or
// unfollow request in flight. Main thread only.
class UserItem_LiveExtend : public UserItem {
 public:
  // Copies the id, name, follow flag, location, picture and rank badges; every other field
  // keeps UserItem's initial value.
  static std::shared_ptr<UserItem_LiveExtend> initWithUserItem(const UserItem& user);

  bool isSubscripting = false;  // a follow or unfollow request for this user is in flight
  int32_t requestID = 0;        // that request's id, to match its failure
};
