#pragma once

#include <cstdint>

// How the chat and gift panels choose whom their next line or gift goes to.

// Who chooses the receiver: the room (a user's row or pop asked to write or give to that user;
// the panel hides its receiver button) or the user from the panel's receiver list.
enum class ReceiverSource : int32_t { kFixedByRoom = 0, kChosenFromList = 1 };

// How a reload of the chat panel's receiver lists picks the receiver: anew (the shown
// microphone's user, else the first entry) or keeping the current one while the list still has it.
enum class ReceiverRefresh : int32_t { kPickAnew = 1, kKeepCurrent = 2 };
