#pragma once

#ifndef NDEBUG

#include "platform/ui/NavigationController.h"
#include "screens/InterfaceOrientation.h"

// A navigation stack that stays in portrait, for the developer pages (debug builds only).
class QVRotatableNavigationViewController : public platform::ui::NavigationController {
 public:
  using NavigationController::NavigationController;
  [[nodiscard]] unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMaskPortrait; }
};

#endif  // NDEBUG
