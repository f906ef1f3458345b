/*
 * Keeps one shared menu state; showing an empty list stores the list and its target but leaves the
 * menu hidden.
 */
#include "platform/ui/EditMenu.h"

namespace platform::ui {

EditMenu& EditMenu::shared() {
  static EditMenu menu;
  return menu;
}

void EditMenu::show(std::vector<EditAction> items, const Rect& target, const std::shared_ptr<View>& view) {
  items_ = std::move(items);
  target_ = target;
  view_ = view;
  visible_ = !items_.empty();
}

void EditMenu::reset() {
  visible_ = false;
  items_.clear();
  target_ = {};
  view_.reset();
}

}  // namespace platform::ui
