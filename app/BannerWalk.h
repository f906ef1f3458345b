#pragma once

#include <vector>

#include "Walk.h"

// The banner link stops of the walk: a banner picture of the home tapped as a user taps it, the
// activity page it leads to, and the way back to the home.
void addBannerStops(std::vector<WalkStop>& stops);
