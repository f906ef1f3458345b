#pragma once

#include <string>
#include <utility>
#include <vector>

namespace peers::world {

// A zip archive (deflated, made with minizip) of the named entries, in order; "" when it cannot
// be made.
std::string zipArchiveOf(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace peers::world
