#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "peers/PeerHost.h"
#include "peers/room/ChatRoomSetup.h"

namespace peers {

// Adds the room servers of the demo to `host`: a chat server carrying the demo rooms, with
// chat lines, gifts, flowers and notices every `chatterEvery`, and a room-query server that resolves those
// rooms to it and announces a world gift now and then.
//
// With `clipMediaPort` (the port of the loopback media server on 127.0.0.1 that
// StartLoopbackMediaServer made), the rooms' microphones play its clips: microphone i keeps its
// speaker and plays on the clips' channels i (audio 0x1000 + i, video 0x2000 + i) and formats.
void addRoomPeers(PeerHost& host, std::optional<uint16_t> clipMediaPort = std::nullopt);
// The same for the given rooms instead of the demo's.
void addRoomPeers(PeerHost& host, std::vector<ChatRoomSetup> rooms, std::optional<uint16_t> clipMediaPort,
                  std::chrono::milliseconds chatterEvery = std::chrono::seconds(3));

}  // namespace peers
