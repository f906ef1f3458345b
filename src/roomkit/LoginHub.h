#pragma once

#include <memory>

#include "screens/BaseUIViewController.h"

// The login hub ("RemindLoginViewController", account subsystem) as other subsystems open it.
// Main thread only.

// Posted by the start-up reminder's skip (the main screen pops the hub on it); no payload.
inline constexpr char remindLoginPagePopNotification[] = "remindLoginPagePopNotification";
// Posted by the skip of a hub opened from a screen (the room refreshes its follow button); no payload.
inline constexpr char OnReceivedSkipButtonClickedNotification[] = "OnReceivedSkipButtonClickedNotification";

// Told by the login hub once the user logged in there.
class LoginSuccessDelegate {
 public:
  virtual ~LoginSuccessDelegate() = default;
  virtual void userLoginSuccessDelegate() {}
};

// Asked by a hub opened from the room's login reminder to leave the room when the user skips.
class RemindLoginViewControllerDelegate {
 public:
  virtual ~RemindLoginViewControllerDelegate() = default;
  virtual void closeliveRoomInLoginView() {}
};

// The login hub as its openers set it up; the account subsystem's hub and the stand-ins
// implement it.
class RemindLoginViewController : public BaseUIViewController {
 public:
  // How the hub was opened: what its skip does.
  enum class PushType : int64_t {
    kNotSet = 0,     // its skip does nothing
    kStartUp = 1,    // the start-up reminder: the main screen pops it
    kScreen = 2,     // from a screen: it pops itself
    kRoomAlert = 3,  // the room's login reminder: it leaves the room too
  };
  // Whether the root stack's drag-back works while the hub shows.
  enum class DragBack : int64_t { kOn = 1, kOff = 2 };

  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<LoginSuccessDelegate> delegate) = 0;
  virtual void setRemindDelegate(const std::weak_ptr<RemindLoginViewControllerDelegate>& /*delegate*/) {}
  virtual void setPushRemindLoginVCType(PushType /*type*/) {}
  virtual void setCanDragBackType(DragBack /*type*/) {}
};
