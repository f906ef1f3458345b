#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Graphics.h"

namespace platform::ui {

// What a layout error says of a value of the wrong shape.
inline constexpr char kNotANumber[] = "a number is expected";
inline constexpr char kNotABool[] = "true or false is expected";
inline constexpr char kNotAText[] = "a text is expected";
inline constexpr char kNotAColor[] = "a colour \"#RRGGBB\", \"#RRGGBBAA\" or \"clear\" is expected";
inline constexpr char kNotAFont[] =
    "a font { \"system\": size }, { \"bold\": size } or { \"name\": …, \"size\": … } is expected";

// Readers of the values layout files hold; each answers nothing for a value of the wrong shape.
// Used by the kit's own properties and by those that later code registers (ViewKinds.h).

// "#RRGGBB", "#RRGGBBAA" or "clear".
std::optional<Color> layoutColor(const nlohmann::json& value);
// [x, y, width, height].
std::optional<Rect> layoutRect(const nlohmann::json& value);
// { "system": 15 }, { "bold": 15 } or { "name": "Helvetica", "size": 14 }.
std::optional<Font> layoutFont(const nlohmann::json& value);
// A number (the mask bits) or a list of "flexibleLeftMargin", "flexibleWidth", … names.
std::optional<unsigned> layoutAutoresizing(const nlohmann::json& value);
// "touchDown", "touchUpInside", "valueChanged", "editingChanged", … (ControlEvent bits).
std::optional<unsigned> controlEventNamed(std::string_view name);
// "normal", "highlighted", "selected", "disabled" or several joined by "|" (ControlState bits).
std::optional<unsigned> controlStateNamed(std::string_view name);

// For per-state properties: a plain value is the normal state's; an object maps state names
// to values. Calls `apply(state, value)` for each; answers "" or the problem.
std::string forEachState(const nlohmann::json& value,
                         const std::function<std::string(unsigned state, const nlohmann::json&)>& apply);

}  // namespace platform::ui
