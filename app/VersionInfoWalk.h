#pragma once

#include <vector>

#include "Walk.h"

// The version information page on the walk: the guide pages over it, then, their start button
// pressed, the page gone with them (back at the root). No menu row opens the page: the walk
// pushes it from the root.
void addVersionInfoStops(std::vector<WalkStop>& stops);
