#pragma once

namespace platform {

// The heap arenas a client process keeps at most.
inline constexpr int kClientHeapArenas = 2;

// Caps the C library's heap arenas (its default is eight per core). Each thread that allocates
// while the others hold theirs gets an arena of its own, and a room brings a dozen threads
// (sessions, decoders, audio) that go when the room is left: what they freed then stays spread
// over many arenas, and the process grows with every room visited though nothing is live. Call
// at start-up, before any thread. Returns whether the C library took the cap.
bool limitHeapArenas(int arenas = kClientHeapArenas);

}  // namespace platform
