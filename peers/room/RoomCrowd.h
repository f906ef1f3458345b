#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "peers/room/ChatRoomSetup.h"

namespace peers {

// The audience of a loopback room besides its anchor and speakers: `count` members made from
// their place in the crowd (the same crowd for the same room every run), guests (ids of eleven
// digits) and members of every room role, red-diamond and yellow-VIP grade and nobility, some
// with star badges or a personal icon, a few not allowed to chat. About a quarter of them come
// and go while the room is visited (ChatRoomSetup::comingAndGoing). Appended to the room's members.
void addRoomCrowd(ChatRoomSetup& room, size_t count);

// How many a world room holds besides its anchor and speakers: enough for its list to scroll.
inline constexpr size_t kRoomCrowdSize = 56;

}  // namespace peers
