#pragma once

#include <string>
#include <string_view>

namespace platform::ui {

// Code points of UTF-8 text; a malformed byte becomes U+FFFD. Internal to the kit.
std::u32string decodeUtf8(std::string_view text);

}  // namespace platform::ui
