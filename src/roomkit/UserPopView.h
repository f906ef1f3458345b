#pragma once

#include <memory>

class UserItem;

// The user pop at a name tapped on a chat board (room chat subsystem) reports to the room screen,
// which checks the login, adds the user to its contacts and opens the gift panel or the chat input
// for that user. Main thread only.
class QVLivePopViewDelegate {
 public:
  virtual ~QVLivePopViewDelegate() = default;
  virtual void didClickedSendGiftButton(const std::shared_ptr<const UserItem>& /*user*/) {}
  virtual void didClickedSendTextButton(const std::shared_ptr<const UserItem>& /*user*/) {}
};
