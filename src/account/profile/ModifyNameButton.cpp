/*
 * Makes the button class known to the layout loader, once however often registerKind() is called.
 */
#include "account/profile/ModifyNameButton.h"

#include "platform/ui/ViewKinds.h"

void ModifyNameButton::registerKind() {
  static const bool registered = [] {
    platform::ui::ViewKinds::shared().registerKind<ModifyNameButton>("ModifyNameButton");
    return true;
  }();
  (void)registered;
}
