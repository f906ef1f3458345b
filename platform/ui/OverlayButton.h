#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Button.h"

namespace platform::ui {

// A plain text button of the alerts and sheets: the title in `color` (paler while pressed)
// that runs `onTap` with itself on a touch up inside.
std::shared_ptr<Button> makeOverlayButton(const std::string& title, const Font& font, Color color,
                                          std::function<void(Control&)> onTap);

// The nearest ancestor of `view` of type T, or null. Buttons made in an owner's constructor
// find their owner this way (the owner has no shared handle to capture yet).
template <class T>
std::shared_ptr<T> enclosingView(const View& view) {
  for (auto v = view.superview(); v; v = v->superview()) {
    if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
  }
  return nullptr;
}
// Changes such a button's font and colour.
void styleOverlayButton(Button& button, const Font& font, Color color);

}  // namespace platform::ui
