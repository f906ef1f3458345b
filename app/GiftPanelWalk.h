#pragma once

#include <vector>

#include "Walk.h"

// The gift panel's stops, once the walk is logged in with coins: back into the room, the open
// gift panel, and the room after a gift was sent (its report back from the room).
void addGiftPanelStops(std::vector<WalkStop>& stops);
