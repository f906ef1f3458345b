#pragma once

#include <optional>
#include <string>

namespace liveroom {

// A text field of a room record that is present and not empty.
inline bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace liveroom
