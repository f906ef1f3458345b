/*
 * Maps the names used in a layout file to code: a kind name to a factory that makes the view, and
 * a property key to a function that applies a JSON value to a view. The table fills itself when
 * shared() first builds it, starting with the View and Control entries and then those of the two
 * outside registration functions. A loader calls make() for the view, then property() for each
 * key, and runs the function it gets. The appliers here check the value before calling the setter,
 * so a refused value leaves the view as it was and returns a message; success returns an empty
 * string.
 */
#include "platform/ui/ViewKinds.h"

#include <nlohmann/json.hpp>

#include "platform/ui/Control.h"
#include "platform/ui/LayoutValues.h"
#include "platform/ui/View.h"

namespace platform::ui {

using nlohmann::json;

void registerKitViewKinds(ViewKinds& kinds);               // ViewKindsKit.cpp
void registerScrollingAndTextViewKinds(ViewKinds& kinds);  // ViewKindsScrolling.cpp

namespace {

std::string readNumber(const json& v, const std::function<void(double)>& set) {
  if (!v.is_number()) return kNotANumber;
  set(v.get<double>());
  return "";
}

std::string readBool(const json& v, const std::function<void(bool)>& set) {
  if (!v.is_boolean()) return kNotABool;
  set(v.get<bool>());
  return "";
}

std::string readColor(const json& v, const std::function<void(Color)>& set) {
  auto c = layoutColor(v);
  if (!c) return kNotAColor;
  set(*c);
  return "";
}

// The match is exact and case-sensitive: "topLeft" is found, "TopLeft" gives nullopt.
std::optional<ContentMode> contentModeNamed(std::string_view name) {
  static const std::pair<const char*, ContentMode> kModes[] = {
      {"scaleToFill", ContentMode::ScaleToFill},
      {"scaleAspectFit", ContentMode::ScaleAspectFit},
      {"scaleAspectFill", ContentMode::ScaleAspectFill},
      {"redraw", ContentMode::Redraw},
      {"center", ContentMode::Center},
      {"top", ContentMode::Top},
      {"bottom", ContentMode::Bottom},
      {"left", ContentMode::Left},
      {"right", ContentMode::Right},
      {"topLeft", ContentMode::TopLeft},
      {"topRight", ContentMode::TopRight},
      {"bottomLeft", ContentMode::BottomLeft},
      {"bottomRight", ContentMode::BottomRight},
  };
  for (const auto& [n, mode] : kModes) {
    if (name == n) return mode;
  }
  return std::nullopt;
}

// The properties every view takes.
void registerViewProperties(ViewKinds& kinds) {
  kinds.registerProperty<View>("frame", [](View& view, const json& v) -> std::string {
    auto r = layoutRect(v);
    if (!r) return "[x, y, width, height] is expected";
    view.setFrame(*r);
    return "";
  });
  kinds.registerProperty<View>("autoresizing", [](View& view, const json& v) -> std::string {
    auto mask = layoutAutoresizing(v);
    if (!mask) return "a mask up to 63 or a list of flexible… names is expected";
    view.setAutoresizingMask(*mask);
    return "";
  });
  kinds.registerProperty<View>("tag", [](View& view, const json& v) -> std::string {
    // The JSON type decides, not the numeric value: 3 is accepted, but 3.0 is parsed as a
    // floating-point number and refused.
    if (!v.is_number_integer()) return "a whole number is expected";
    view.setTag(v.get<int>());
    return "";
  });
  kinds.registerProperty<View>(
      "hidden", [](View& view, const json& v) { return readBool(v, [&](bool b) { view.setHidden(b); }); });
  kinds.registerProperty<View>(
      "opaque", [](View& view, const json& v) { return readBool(v, [&](bool b) { view.setOpaque(b); }); });
  kinds.registerProperty<View>("clipsToBounds", [](View& view, const json& v) {
    return readBool(v, [&](bool b) { view.setClipsToBounds(b); });
  });
  kinds.registerProperty<View>("userInteractionEnabled", [](View& view, const json& v) {
    return readBool(v, [&](bool b) { view.setUserInteractionEnabled(b); });
  });
  kinds.registerProperty<View>(
      "alpha", [](View& view, const json& v) { return readNumber(v, [&](double d) { view.setAlpha(d); }); });
  kinds.registerProperty<View>("cornerRadius", [](View& view, const json& v) {
    return readNumber(v, [&](double d) { view.setCornerRadius(d); });
  });
  kinds.registerProperty<View>("borderWidth", [](View& view, const json& v) {
    return readNumber(v, [&](double d) { view.setBorderWidth(d); });
  });
  kinds.registerProperty<View>(
      "borderColor", [](View& view, const json& v) { return readColor(v, [&](Color c) { view.setBorderColor(c); }); });
  kinds.registerProperty<View>("backgroundColor", [](View& view, const json& v) {
    return readColor(v, [&](Color c) { view.setBackgroundColor(c); });
  });
  kinds.registerProperty<View>("contentMode", [](View& view, const json& v) -> std::string {
    // The type check must come first, because get<std::string>() throws on a value that is not a
    // string. Both a wrong type and an unknown name end as nullopt and share one message.
    auto mode = v.is_string() ? contentModeNamed(v.get<std::string>()) : std::nullopt;
    if (!mode) return "a content mode name (\"scaleAspectFit\", \"center\", …) is expected";
    view.setContentMode(*mode);
    return "";
  });
}

// These apply to Control and classes derived from it; for any other view property() skips them
// when it looks up "enabled" or "selected".
void registerControlProperties(ViewKinds& kinds) {
  kinds.registerProperty<Control>(
      "enabled", [](Control& c, const json& v) { return readBool(v, [&](bool b) { c.setEnabled(b); }); });
  kinds.registerProperty<Control>(
      "selected", [](Control& c, const json& v) { return readBool(v, [&](bool b) { c.setSelected(b); }); });
}

}  // namespace

ViewKinds& ViewKinds::shared() {
  static ViewKinds kinds;
  return kinds;
}

// Runs while the static in shared() is still being initialised, so the registration functions must
// use the reference they are given; calling shared() from them would re-enter that initialisation.
// Base class properties go in first because property() prefers later entries.
ViewKinds::ViewKinds() {
  registerKind<View>("UIView");
  registerKind<Control>("UIControl");
  registerViewProperties(*this);
  registerControlProperties(*this);
  registerKitViewKinds(*this);
  registerScrollingAndTextViewKinds(*this);
}

// Names stay unique: registering a known name again replaces its factory in place, so views made
// afterwards come from the new one.
void ViewKinds::registerKind(std::string kind, Factory factory) {
  for (auto& k : kinds_) {
    if (k.name == kind) {
      k.factory = std::move(factory);
      return;
    }
  }
  kinds_.push_back({std::move(kind), std::move(factory)});
}

bool ViewKinds::hasKind(std::string_view kind) const {
  for (const auto& k : kinds_) {
    if (k.name == kind) return true;
  }
  return false;
}

std::shared_ptr<View> ViewKinds::make(std::string_view kind) const {
  for (const auto& k : kinds_) {
    if (k.name == kind) return k.factory();
  }
  return nullptr;
}

// Unlike kinds, properties are appended without looking for duplicates. An earlier entry with the
// same key stays and still serves views that the newer one does not apply to.
void ViewKinds::registerProperty(std::string key, std::function<bool(View&)> appliesTo, Apply apply) {
  properties_.push_back({std::move(key), std::move(appliesTo), std::move(apply)});
}

// The answer points into properties_, so use it before registering another property: growing the
// vector can move the entries and leave the pointer dangling.
const ViewKinds::Apply* ViewKinds::property(View& view, std::string_view key) const {
  // Latest first: a subclass's registration overrides its base's.
  for (auto it = properties_.rbegin(); it != properties_.rend(); ++it) {
    if (it->key == key && it->appliesTo(view)) return &it->apply;
  }
  return nullptr;
}

}  // namespace platform::ui
