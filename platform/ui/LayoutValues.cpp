/*
 * Converts JSON values and names from layout files into colours, rectangles, fonts and bit masks.
 * The readers are independent and keep no state; each checks the shape before reading and answers
 * nullopt for a mismatch, leaving the message to its caller. forEachState() is different: it
 * splits a per-state value, resolves the names through controlStateNamed() and hands each part to
 * a callback, whose error text it passes on.
 */
#include "platform/ui/LayoutValues.h"

#include <nlohmann/json.hpp>

#include "platform/ui/Control.h"
#include "platform/ui/View.h"

namespace platform::ui {

using nlohmann::json;

namespace {
std::optional<int> hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}
}  // namespace

std::optional<Color> layoutColor(const json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  if (text == "clear") return Color::clear();
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  // Alpha starts at 1 and is overwritten only by the nine-character form. "#FF8000" runs i from 0
  // to 2 and gives 1, 128 / 255 = 0.502 and 0; with nine characters i = 3 reads positions 7 and 8.
  double channels[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    auto hi = hexDigit(text[1 + i * 2]);
    auto lo = hexDigit(text[2 + i * 2]);
    if (!hi || !lo) return std::nullopt;
    channels[i] = (*hi * 16 + *lo) / 255.0;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<Rect> layoutRect(const json& value) {
  if (!value.is_array() || value.size() != 4) return std::nullopt;
  for (const auto& n : value) {
    // Whole numbers and fractions both pass, and the sign is not checked.
    if (!n.is_number()) return std::nullopt;
  }
  return Rect(value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>());
}

std::optional<Font> layoutFont(const json& value) {
  if (!value.is_object()) return std::nullopt;
  auto size = [&](const char* key) -> std::optional<double> {
    // A size of zero or less counts as missing, so the whole font is refused.
    if (!value.contains(key) || !value[key].is_number() || value[key].get<double>() <= 0) return std::nullopt;
    return value[key].get<double>();
  };
  // The exact key counts refuse mixtures: { "bold": 15, "name": "Helvetica" } matches no branch.
  if (value.size() == 1 && value.contains("system")) {
    if (auto s = size("system")) return Font::systemFont(*s);
  } else if (value.size() == 1 && value.contains("bold")) {
    if (auto s = size("bold")) return Font::boldSystemFont(*s);
  } else if (value.size() == 2 && value.contains("name") && value["name"].is_string()) {
    if (auto s = size("size")) return Font::named(value["name"].get<std::string>(), *s);
  }
  return std::nullopt;
}

std::optional<unsigned> layoutAutoresizing(const json& value) {
  // A negative number or one written as 18.0 is not an unsigned JSON number, so it falls through
  // to the list test and is refused.
  if (value.is_number_unsigned()) {
    const auto mask = value.get<unsigned>();
    if (mask > AutoresizingFlexibleAll) return std::nullopt;
    return mask;
  }
  if (!value.is_array()) return std::nullopt;
  static const std::pair<const char*, unsigned> kNames[] = {
      {"flexibleLeftMargin", AutoresizingFlexibleLeftMargin},
      {"flexibleWidth", AutoresizingFlexibleWidth},
      {"flexibleRightMargin", AutoresizingFlexibleRightMargin},
      {"flexibleTopMargin", AutoresizingFlexibleTopMargin},
      {"flexibleHeight", AutoresizingFlexibleHeight},
      {"flexibleBottomMargin", AutoresizingFlexibleBottomMargin},
  };
  unsigned mask = 0;
  // An empty list gives 0 and a repeated name changes nothing, but one unknown name refuses the
  // whole list.
  for (const auto& item : value) {
    if (!item.is_string()) return std::nullopt;
    bool found = false;
    for (const auto& [name, bit] : kNames) {
      if (item.get<std::string>() == name) {
        mask |= bit;
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  return mask;
}

std::optional<unsigned> controlEventNamed(std::string_view name) {
  static const std::pair<const char*, unsigned> kEvents[] = {
      {"touchDown", ControlEventTouchDown},
      {"touchDownRepeat", ControlEventTouchDownRepeat},
      {"touchDragInside", ControlEventTouchDragInside},
      {"touchDragOutside", ControlEventTouchDragOutside},
      {"touchDragEnter", ControlEventTouchDragEnter},
      {"touchDragExit", ControlEventTouchDragExit},
      {"touchUpInside", ControlEventTouchUpInside},
      {"touchUpOutside", ControlEventTouchUpOutside},
      {"touchCancel", ControlEventTouchCancel},
      {"valueChanged", ControlEventValueChanged},
      {"editingDidBegin", ControlEventEditingDidBegin},
      {"editingChanged", ControlEventEditingChanged},
      {"editingDidEnd", ControlEventEditingDidEnd},
      {"editingDidEndOnExit", ControlEventEditingDidEndOnExit},
  };
  // Names are matched exactly, case included, and one at a time; joining with "|" works for states
  // only.
  for (const auto& [n, bit] : kEvents) {
    if (name == n) return bit;
  }
  return std::nullopt;
}

std::optional<unsigned> controlStateNamed(std::string_view name) {
  unsigned state = 0;
  while (true) {
    // "highlighted|selected" takes two rounds: bar is 11, so the first 12 characters go, then no
    // bar is found and both bits are returned. "normal" adds no bits. An empty part, as in
    // "selected|" or an empty name, is refused.
    const auto bar = name.find('|');
    const std::string_view part = name.substr(0, bar);
    if (part == "highlighted") {
      state |= ControlStateHighlighted;
    } else if (part == "selected") {
      state |= ControlStateSelected;
    } else if (part == "disabled") {
      state |= ControlStateDisabled;
    } else if (part != "normal") {
      return std::nullopt;
    }
    if (bar == std::string_view::npos) return state;
    name.remove_prefix(bar + 1);
  }
}

std::string forEachState(const json& value, const std::function<std::string(unsigned, const json&)>& apply) {
  // Every object is read as a map of states, so a value that is itself an object, such as a font {
  // "bold": 15 }, must be wrapped in a state name; bare, it fails on the unknown state "bold".
  if (!value.is_object()) return apply(ControlStateNormal, value);
  for (const auto& [name, v] : value.items()) {
    const auto state = controlStateNamed(name);
    if (!state) return "unknown control state \"" + name + "\"";
    // States applied before the failing one stay applied. An empty object calls nothing and counts
    // as success.
    if (std::string problem = apply(*state, v); !problem.empty()) return problem;
  }
  return "";
}

}  // namespace platform::ui
