#pragma once

#include <vector>

#include "Walk.h"

// The lottery stops of the walk: the lottery screen with its first-visit prompt, the prize board
// in the middle of a draw, and the win view.
void addLotteryStops(std::vector<WalkStop>& stops);
