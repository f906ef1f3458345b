/*
 * Reads one video and one audio clip and turns them into ready-made packets for three speakers.
 * The finished configuration then moves into a new media server, which is returned only if it has
 * a port.
 */
#include "peers/media/LoopbackMediaStarter.h"

#include "media/CMediaSettings.h"
#include "peers/media/LoopbackMediaServer.h"

namespace peers {

std::unique_ptr<Peer> StartLoopbackMediaServer(const std::filesystem::path& clipFolder,
                                               std::chrono::milliseconds lifetime, const std::string& videoClip) {
  const auto video = MediaClip::ReadFile(clipFolder / videoClip);
  const auto audio = MediaClip::ReadFile(clipFolder / "a24.aac");
  if (!video || !audio) return nullptr;
  LoopbackMediaServerConfig config;
  config.controlKey = CMediaSettings::Get().controlKey;
  config.loops = 0;
  config.lifetime = lifetime;
  config.echoRequestIntervalMs = 5000;
  // The SSRC is part of the datagram bytes, so packets are built per speaker: user 1002 gets audio
  // 0x1001 and video 0x2001.
  for (int i = 0; i < 3; ++i) {
    MediaSpeaker s;
    s.userId = 1001 + i;
    s.audioSsrc = 0x1000u + static_cast<uint32_t>(i);
    s.videoSsrc = 0x2000u + static_cast<uint32_t>(i);
    ClipPacketOptions o;
    o.ssrc = s.videoSsrc;
    s.video = MediaClip::PacketiseVideo(*video, o);
    o.ssrc = s.audioSsrc;
    // The options still hold the video payload type, 96 by default, so it must change before the
    // audio is packetised.
    o.payloadType = 97;
    s.audio = MediaClip::PacketiseAudio(*audio, o);
    config.speakers.push_back(std::move(s));
  }
  auto server = std::make_unique<LoopbackMediaServer>(std::move(config));
  if (server->port() == 0) return nullptr;
  return server;
}

}  // namespace peers
