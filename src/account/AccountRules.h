#pragma once

#include <string_view>

// The form rules of the registration pages. Pure functions of the typed text.
namespace accountrules {

// 6 to 16 characters, each an ASCII letter or digit, with at least one of each.
[[nodiscard]] bool isValidPassword(std::string_view password);
// Empty, or a display length (a CJK character 1, any other 0.5) of 2 to 10.
[[nodiscard]] bool isValidNickname(std::string_view nickname);
// Exactly 11 digits beginning with 13, 15 and a digit other than 4, or 18.
[[nodiscard]] bool isValidPhoneNumber(std::string_view number);

}  // namespace accountrules
