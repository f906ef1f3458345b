/*
 * Picks a field's background picture by editing state; does nothing without an image view.
 */
#include "account/FieldFocus.h"

#include "foundation/KuvSkinManager.h"
#include "platform/ui/ImageView.h"

void FieldFocus::show(bool editing) const {
  if (!background) return;
  background->setImage(KuvSkinManager::sharedManager().imageNamed(editing ? editingPicture : normalPicture));
}
