#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Graphics.h"

namespace platform::ui {

class View;

// The commands a text input may offer on its edit menu.
enum class EditAction { Cut, Copy, Paste, Select, SelectAll, Delete };

// The one edit menu of the application (the bubble of text commands over a text input): which
// commands it offers, where it points, and whether it shows. Text inputs fill it from their
// canPerformAction answers; an input that offers nothing (a field that forbids pasting) hides
// it. The desktop window draws nothing of it. Main thread only.
class EditMenu {
 public:
  static EditMenu& shared();

  bool isMenuVisible() const { return visible_; }
  // Hiding keeps the items; showing with no items shows nothing.
  void setMenuVisible(bool visible) { visible_ = visible && !items_.empty(); }
  // Offers `items` pointing at `target` (in `view`'s coordinates) and shows them; an empty list
  // hides the menu.
  void show(std::vector<EditAction> items, const Rect& target, const std::shared_ptr<View>& view);
  const std::vector<EditAction>& items() const { return items_; }
  Rect targetRect() const { return target_; }
  std::shared_ptr<View> targetView() const { return view_.lock(); }

  // Hidden and empty (tests).
  void reset();

 private:
  EditMenu() = default;
  bool visible_ = false;
  std::vector<EditAction> items_;
  Rect target_;
  std::weak_ptr<View> view_;
};

}  // namespace platform::ui
