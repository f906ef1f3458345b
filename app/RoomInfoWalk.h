#pragma once

#include <vector>

#include "Walk.h"

// The walk's stops in the room's information tabs (after the room is entered): the audience tab,
// the same tab scrolled with a row folded out, and the "more" tab.
std::vector<WalkStop> roomInfoWalkStops();
