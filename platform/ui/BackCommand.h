#pragma once

#include <memory>

namespace platform::ui {

class View;
class ViewController;

// What a back handler does with the back command now.
enum class BackAnswer {
  kPass,   // nothing here: the next handler down is asked
  kGoes,   // it goes back (or is going already)
  kHolds,  // it keeps the back from what lies under it without going anywhere
};

// Something that knows what "back" means for itself: an alert or a sheet (its cancel), a screen
// whose way back is more than a pop (leaving a room, a login hub's skip). Main thread only.
class BackHandler {
 public:
  virtual ~BackHandler() = default;
  // What handleBack would do now, without doing it.
  virtual BackAnswer backAnswer() = 0;
  // Goes back as the user's own control would; false when there is nothing to do here (the
  // next handler down is asked).
  virtual bool handleBack() = 0;
};

// Where the back command would go now. A target of kind kNowhere names what stands there: the
// overlay that holds the back, or the top screen that neither goes back by itself nor can be popped.
struct BackTarget {
  enum class Kind { kNowhere, kOverlay, kScreen, kPop };
  Kind kind = Kind::kNowhere;
  std::shared_ptr<View> overlay;           // the front-most overlay that answered
  std::shared_ptr<ViewController> screen;  // the key window's top screen, when one was asked
};

// The desktop's back command (Escape, a mouse's back button): the front-most visible view that
// handles back (an alert or a sheet on top) does; else the top screen of the key window (the
// navigation stack's top, or a screen presented over it) does when it handles back, or is popped
// when it is the top of a stack it is not the root of. False when nothing went back. Main thread only.
bool goBack();

// Where goBack would go now, without going (a check that no screen is a dead end asks it).
BackTarget backTarget();

}  // namespace platform::ui
