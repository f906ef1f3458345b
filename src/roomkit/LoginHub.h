#pragma once

#include <memory>

#include "screens/BaseUIViewController.h"

// The login hub ("RemindLoginViewController", account subsystem) as a room panel opens it.
// Main thread only.

// Told by the login hub once the user logged in there.
class LoginSuccessDelegate {
 public:
  virtual ~LoginSuccessDelegate() = default;
  virtual void userLoginSuccessDelegate() {}
};

// The login hub as the room screen sets it up; the router's login screens implement it.
class RemindLoginViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<LoginSuccessDelegate> delegate) = 0;
};
