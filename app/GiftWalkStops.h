#pragma once

struct WalkContext;

// The room's gift animations as the walk looks at them (the loopback room sends a super gift and
// then puzzles soon after a visitor enters): a GIF in the middle of its play, and a puzzle whose
// stars and pictures are half drawn.
bool roomShowsGifMidFlight(WalkContext& context);
bool roomShowsPuzzleMidFlight(WalkContext& context);
