#pragma once

#include <cstdint>
#include <memory>

#include "roomkit/RoomViewModel.h"
#include "screens/BaseUIViewController.h"

class UserItem;

// The audience tab of the room screen (room chat subsystem). Main thread only.

// The audience tab's calls to the room screen.
class QVRoomInfoLiteViewControllerDelegate {
 public:
  virtual ~QVRoomInfoLiteViewControllerDelegate() = default;
  // A row's gift button: the room adds the user to its contacts and opens the gift panel for them.
  virtual void receiveSendGiftActionToUser(const std::shared_ptr<const UserItem>& /*user*/) {}
  // A row's text button: the room adds the user to its contacts and opens the chat input for them.
  virtual void receiveSendTxtActionToUser(const std::shared_ptr<const UserItem>& /*user*/) {}
  // The tab's follow button was pressed; the state it passes is not read.
  virtual void receiveFollowRoomButtonPressedWithButtonType(RoomFollowState /*type*/) {}
  // The audience list now holds `count` users.
  virtual void receiveUserListChangedWithCount(int64_t /*count*/) {}
};

class QVRoomInfoLiteViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  // The follow button as the room's follow state asks: "follow" while not followed, "unfollow"
  // once followed, a spinner while busy; another value changes nothing.
  virtual void loadCollectionBtnStateWithType(RoomFollowState type) = 0;
  virtual void loadRoomInfo() = 0;
  virtual void updateTableViewData() = 0;
  virtual void setDelegate(std::weak_ptr<QVRoomInfoLiteViewControllerDelegate> delegate) = 0;
};
