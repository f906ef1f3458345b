#pragma once

#include <memory>

class UserItem;

// The user pop-up (a view of the room chat subsystem) reports to the room screen. Main thread only.
class QVLivePopViewDelegate {
 public:
  virtual ~QVLivePopViewDelegate() = default;
  virtual void receiveSendGiftActionToUser(const std::shared_ptr<const UserItem>& /*user*/) {}
  virtual void receiveSendTxtActionToUser(const std::shared_ptr<const UserItem>& /*user*/) {}
};
