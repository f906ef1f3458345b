#pragma once

#include <vector>

#include "Walk.h"

// The personal centre on the walk: its tab with the user the walk logged in (profile, balance,
// menu), then the guest's layout after the logout there.
void addPersonalCentreStops(std::vector<WalkStop>& stops);
