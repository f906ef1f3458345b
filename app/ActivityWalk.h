#pragma once

#include <vector>

#include "Walk.h"

// The activity stops of the walk: the home with its turning banner, the newbie-task screen, and a
// collected reward.
void addActivityStops(std::vector<WalkStop>& stops);
