/*
 * Resigns the first responder inside a view, publishing the force flag while it does so.
 */
#include "platform/ui/EndEditing.h"

#include "platform/ui/View.h"

namespace platform::ui {

namespace {
bool gForcing = false;  // main thread only
}  // namespace

bool isForcingEndEditing() { return gForcing; }

bool endEditing(View& view, bool force) {
  auto* responder = dynamic_cast<View*>(Responder::currentFirstResponder());
  if (!responder || !responder->isDescendantOf(&view)) return true;
  // Saved so that a nested call restores the outer call's flag.
  const bool saved = gForcing;
  gForcing = force;
  const bool resigned = responder->resignFirstResponder();
  gForcing = saved;
  return resigned;
}

}  // namespace platform::ui
