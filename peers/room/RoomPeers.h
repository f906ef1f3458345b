#pragma once

#include "peers/PeerHost.h"

namespace peers {

// Adds the room servers of the demo to `host`: a chat server carrying the demo rooms, with
// chat lines, gifts and flowers every few seconds, and a room-query server that resolves those
// rooms to it and announces a world gift now and then.
void addRoomPeers(PeerHost& host);

}  // namespace peers
