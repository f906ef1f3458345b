#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace peers {

// One media packet of a clip, ready to send: the datagram in the engine's RTP layout
// (little-endian header fields, version bits 3) and when to send it, in ms from the
// start of the clip.
struct ClipPacket {
  std::vector<uint8_t> bytes;
  uint16_t seq = 0;
  uint32_t ts = 0;
  uint32_t sendAtMs = 0;
  bool marker = false;
};

struct ClipPacketOptions {
  uint32_t ssrc = 0;
  uint16_t firstSeq = 0;
  uint32_t baseTs = 0;
  uint8_t payloadType = 96;
  int maxChunk = 1100;
  int frameMs = 40;  // video frame spacing (25 fps)
};

// A clip as the media server packetises it for one speaker's stream.
class MediaClip {
 public:
  // Annex B H.264 access units (a unit holding an IDR slice is a key frame): each frame
  // is split into shares of at most maxChunk bytes; with more than one share every packet
  // has X, the first with the share count as profile and the others 0; a single-share
  // frame has no X; M on every packet of a key frame; time stamps frameMs apart; the shares
  // of a frame are sent together, back to back.
  static std::vector<ClipPacket> PacketiseVideo(const std::vector<uint8_t>& annexB, const ClipPacketOptions& o);
  // ADTS AAC at 24 kHz: one raw frame (header stripped) per packet, no X, time stamps
  // 1024 samples apart.
  static std::vector<ClipPacket> PacketiseAudio(const std::vector<uint8_t>& adts, const ClipPacketOptions& o);

  static std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path& path);

  // Writes one datagram header and payload.
  static std::vector<uint8_t> Datagram(uint8_t payloadType, bool marker, uint16_t seq, uint32_t ts, uint32_t ssrc,
                                       std::optional<int16_t> extProfile, const uint8_t* payload, size_t length);
};

}  // namespace peers
