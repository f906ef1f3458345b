#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::graphics {

// Code points of UTF-8 text; a malformed byte becomes U+FFFD. Internal to the kit.
std::u32string decodeUtf8(std::string_view text);

// The code point that starts at byte `i` of `text` into `cp`; answers the bytes it takes (one
// for a malformed byte, which reads as U+FFFD).
std::size_t decodeUtf8At(std::string_view text, std::size_t i, char32_t& cp);

}  // namespace platform::graphics
