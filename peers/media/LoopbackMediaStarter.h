#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "peers/PeerHost.h"

namespace peers {

// The media server of the loopback service: three speakers streaming the clips of
// `clipFolder` (the video clip, v320.h264 unless named, and a24.aac) in a loop, with the
// engine's control key setting. Null when the clips cannot be read.
std::unique_ptr<Peer> StartLoopbackMediaServer(const std::filesystem::path& clipFolder,
                                               std::chrono::milliseconds lifetime,
                                               const std::string& videoClip = "v320.h264");

}  // namespace peers
