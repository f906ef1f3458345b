#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/LayoutBindings.h"

namespace platform::ui {

// What loading a layout gave: the top-level objects in file order, or an error that names the
// file and the entry ("layout CommandAlertView: objects[0].subviews[2] (UILabel "titleLabel"):
// unknown property "textColour"").
struct [[nodiscard]] LayoutResult {
  std::vector<std::shared_ptr<View>> topLevelObjects;
  std::string error;
  bool ok() const { return error.empty(); }
};

// Loads layout files: JSON resources "layouts/<Name>.json" of the main bundle.
//
//   { "objects": [ {
//       "kind": "UIView", "outlet": "view", "frame": [0, 0, 320, 568], "autoresizing": 18,
//       "backgroundColor": "#202020",
//       "subviews": [
//         { "kind": "UILabel", "outlet": "titleLabel", "frame": [20, 20, 280, 21],
//           "text": "标题", "font": { "bold": 15 }, "textColor": "#FFFFFF", "textAlignment": "center" },
//         { "kind": "UIButton", "tag": 701, "frame": [20, 60, 130, 40], "title": "取消",
//           "actions": { "touchUpInside": "leftButtonOnClick:" } } ] } ] }
//
// Every entry has a kind (ViewKinds.h) and may have "outlet" (bound to the owner by name),
// "actions" (control events to the owner's action names), "subviews" and properties of its
// kind. An entry with "owner": true (and no kind) stands for a view owner itself: its
// properties and subviews go to the owner. Owners declare their outlets and actions in their
// LayoutBindings table.
//
// Loading is all or nothing: any unknown kind, property, outlet or action, a value of the wrong
// shape, or an outlet whose class does not match fails the whole load with one message, and
// the owner is left untouched. A picture that is missing from the bundle is not an error (the
// view shows none); a refused picture name is. Main thread only.
class LayoutLoader {
 public:
  static LayoutResult load(std::string_view name, const LayoutOwner& owner, const LayoutBindings& bindings);
  // The file's text from elsewhere; `name` names it in messages.
  static LayoutResult loadFromText(std::string_view name, std::string_view text, const LayoutOwner& owner,
                                   const LayoutBindings& bindings);

  // For a controller or view class with a layoutBindings() member.
  template <class Owner>
  static LayoutResult load(std::string_view name, const std::shared_ptr<Owner>& owner) {
    LayoutOwner o;
    if constexpr (std::is_base_of_v<ViewController, Owner>) {
      o.controller = owner;
    } else {
      o.view = owner;
    }
    return load(name, o, owner->layoutBindings());
  }
};

}  // namespace platform::ui
