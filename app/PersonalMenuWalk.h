#pragma once

#include <vector>

#include "Walk.h"

// The personal centre's menu screens on the walk: the followed anchors and the collected rooms,
// the settings with the cache's size, the push settings, feedback and the about page. They start
// from the root and end there.
void addPersonalMenuStops(std::vector<WalkStop>& stops);
