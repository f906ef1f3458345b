#pragma once

#include <optional>
#include <string>
#include <string_view>

// Conversion between the UTF-8 text used everywhere in the client and the
// GB18030 bytes of the room protocol's wire. An invalid or truncated sequence
// gives no text (std::nullopt), never a partial one.

std::optional<std::string> GB18030ToUTF8(std::string_view gb18030);
std::optional<std::string> UTF8ToGB18030(std::string_view utf8);
