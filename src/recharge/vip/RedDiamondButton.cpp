/*
 * Registers the button's layout kind inside a function-local static, so repeated calls register
 * once.
 */
#include "recharge/vip/RedDiamondButton.h"

#include "platform/ui/ViewKinds.h"

void RedDiamondButton::registerKind() {
  static const bool registered = [] {
    platform::ui::ViewKinds::shared().registerKind<RedDiamondButton>("RedDiamondButton");
    return true;
  }();
  (void)registered;
}
