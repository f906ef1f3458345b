#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "peers/PeerHost.h"

namespace peers {

// The media server of the loopback service: three speakers streaming the clips of
// `clipFolder` (v320.h264 and a24.aac) in a loop, with the engine's control key setting.
// Null when the clips cannot be read.
std::unique_ptr<Peer> StartLoopbackMediaServer(const std::filesystem::path& clipFolder,
                                               std::chrono::milliseconds lifetime);

}  // namespace peers
