#pragma once

#include <string>

#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"

// The id of the current user (the guest's when nobody is logged in), who orders and pays.
inline std::string rechargeUserId() {
  const auto user = UserManager::shareUserManager().userItem();
  return user ? user->userID : "";
}
