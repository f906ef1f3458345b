/*
 * Splits the tab in two: an abstract screen that the room drives, and a delegate to which the
 * screen reports taps.
 */
#pragma once

#include <memory>

#include "screens/BaseUIViewController.h"

// The "more" tab of the room screen (room chat subsystem). Main thread only.

class QVRoomTabMoreInfoViewControllerDelegate {
 public:
  // The callbacks have empty bodies, so a delegate overrides just the taps it handles.
  virtual ~QVRoomTabMoreInfoViewControllerDelegate() = default;
  virtual void clickToshowLoginPage() {}
  virtual void onRedDiamondBtnClicked() {}
  virtual void onRechargeBtnClicked() {}
  virtual void onFanslistBtnClicked() {}
  virtual void onServiceBtnClicked() {}
  virtual void onRequestSongBtnClicked() {}
};

class QVRoomTabMoreInfoViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void loadLayoutWithEnableRqSongButton(bool enable) = 0;
  virtual void setDelegate(std::weak_ptr<QVRoomTabMoreInfoViewControllerDelegate> delegate) = 0;
};
