#pragma once

namespace platform::ui {

// Something that knows what "back" means for itself: an alert or a sheet (its cancel), a screen
// whose way back is more than a pop (leaving a room, a login hub's skip). Main thread only.
class BackHandler {
 public:
  virtual ~BackHandler() = default;
  // Goes back as the user's own control would; false when there is nothing to do here (the
  // next handler down is asked).
  virtual bool handleBack() = 0;
};

// The desktop's back command (Escape, a mouse's back button): the front-most visible view that
// handles back (an alert or a sheet on top) does; else the top screen of the key window's
// navigation stack does when it handles back, or is popped when it is not the stack's root.
// False when nothing went back. Main thread only.
bool goBack();

}  // namespace platform::ui
