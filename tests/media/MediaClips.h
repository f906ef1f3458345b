#pragma once
// Test helpers over the committed media clips: access units, raw AAC frames, ffmpeg's
// reference outputs, and a packetiser that turns the clips into this system's RTP packets.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mediatest {

std::vector<uint8_t> readFile(const std::string& relativeToData);

// Annex B H.264 stream split into access units (a unit starts at SPS/PPS/SEI/AUD or at a
// slice with first_mb_in_slice 0 after a slice). `key` is set for units holding an IDR slice.
struct AccessUnit {
  std::vector<uint8_t> bytes;
  bool key = false;
};
std::vector<AccessUnit> splitAccessUnits(const std::vector<uint8_t>& stream);

// Raw AAC frames of an ADTS stream (headers stripped).
std::vector<std::vector<uint8_t>> splitAdts(const std::vector<uint8_t>& stream);

// The engine's own decode of raw AAC frames of the committed 24 kHz mono clip, through the same
// decoder and converter as the playout (floats straight out): one entry per frame, empty where
// the decoder gave nothing.
std::vector<std::vector<float>> engineFloatDecode(const std::vector<std::vector<uint8_t>>& frames);

// The hash column of an ffmpeg framemd5 file, one entry per frame.
std::vector<std::string> readFrameMd5(const std::string& relativeToData);

// MD5 (lower-case hex) of planes packed as yuv420p.
std::string md5Hex(const std::vector<uint8_t>& bytes);

// One datagram in the wire format: little-endian header fields, version bits 3.
struct WirePacket {
  std::vector<uint8_t> bytes;
  uint16_t seq = 0;
  uint32_t ts = 0;
  int frame = 0;  // index of the access unit or audio frame it carries
};

struct PacketiseOptions {
  uint32_t ssrc = 0;
  uint16_t firstSeq = 0;
  uint32_t baseTs = 0;
  uint8_t payloadType = 96;
  int maxChunk = 1100;
};

// Video: a frame's shares of at most maxChunk bytes; X on every packet, the first with the
// packet count as profile and the others 0; M on every packet of a key frame. A frame of one
// packet is sent without X. Time stamps advance by 40 ms (25 fps).
std::vector<WirePacket> packetiseVideo(const std::vector<AccessUnit>& units, const PacketiseOptions& o);
// Audio: one raw frame per packet, no X, time stamps at 1024 samples of 24 kHz.
std::vector<WirePacket> packetiseAudio(const std::vector<std::vector<uint8_t>>& frames, const PacketiseOptions& o);

// Builds one datagram by hand.
std::vector<uint8_t> makeDatagram(uint8_t pt, bool marker, uint16_t seq, uint32_t ts, uint32_t ssrc,
                                  std::optional<int16_t> extProfile /* none: no X */,
                                  const std::vector<uint8_t>& payload);

}  // namespace mediatest
