#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "peers/room/ScriptedRoomServer.h"

namespace peers {

// The ways a hostile or broken room server answers a request, for robustness tests.
enum class HostileRoomMode {
  kGarbage,         // random bytes instead of frames
  kOverLongLength,  // a frame head that declares more bytes than any frame holds
  kBadPad,          // a whole frame whose pad is beyond its bytes
  kFlood,           // thousands of frames of an unknown message
  kSilence,         // nothing at all, the connection stays open
  kMidFrameClose,   // half a frame, then the connection closes
};

std::vector<HostileRoomMode> allHostileRoomModes();
std::string nameOf(HostileRoomMode mode);
// From now on `server` answers every `msgId` it receives in `mode` instead of its own
// answer. `key` is the cipher key the connection uses at that point (for the framed modes).
void makeHostile(ScriptedRoomServer& server, HostileRoomMode mode, uint16_t msgId, const std::string& key);

}  // namespace peers
