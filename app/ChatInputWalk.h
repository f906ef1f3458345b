#pragma once

#include <vector>

#include "Walk.h"

// The walk's stops at the room's chat input (after the chat boards): the face board open under a
// line being typed, and the room after that line, sent, shows on the public board.
std::vector<WalkStop> chatInputWalkStops();
