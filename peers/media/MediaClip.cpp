/*
 * Cuts raw H.264 and AAC streams into timed RTP-like datagrams held entirely in memory. Video is
 * first divided into access units and then into size-limited shares, while audio is walked header
 * by header, one packet per frame. Both paths number their packets from firstSeq, derive the send
 * time from the frame index and leave the byte layout to the same header writer. Nothing is kept
 * between calls, so the same clip can be packetised again with other options.
 */
#include "peers/media/MediaClip.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace peers {

namespace {

struct Unit {
  size_t begin = 0;
  size_t end = 0;
  bool key = false;
};

// Access units of an Annex B stream: a unit opens at SPS, PPS, SEI or AUD, or at a slice
// whose first_mb_in_slice is 0, once the current unit holds a slice.
std::vector<Unit> SplitAccessUnits(const std::vector<uint8_t>& s) {
  std::vector<size_t> starts;  // first byte after each start code
  for (size_t i = 0; i + 3 <= s.size(); ++i) {
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
      starts.push_back(i + 3);
      // Together with the loop's own increment this steps over all three bytes of the start code.
      i += 2;
    }
  }
  std::vector<Unit> units;
  Unit cur;
  bool open = false;
  bool hasSlice = false;
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t begin = starts[k] - 3;
    // A four-byte start code has one more zero in front, which belongs to this unit and not to the
    // end of the previous one.
    if (begin > 0 && s[begin - 1] == 0) --begin;
    if (starts[k] >= s.size()) break;
    const uint8_t type = s[starts[k]] & 0x1F;
    const bool slice = type == 1 || type == 5;
    // first_mb_in_slice is Exp-Golomb coded, and 0 is the single bit 1, so a set top bit after the
    // NAL header marks a picture's first slice.
    const bool firstMb = slice && starts[k] + 1 < s.size() && (s[starts[k] + 1] & 0x80);
    const bool opens = type == 6 || type == 7 || type == 8 || type == 9 || (slice && firstMb);
    // Parameter sets ahead of a slice stay in its unit: SPS, PPS, IDR, P gives two units, the
    // first holding three NAL units.
    if (opens && hasSlice) {
      cur.end = begin;
      units.push_back(cur);
      cur = {};
      open = false;
      hasSlice = false;
    }
    if (!open) {
      cur.begin = begin;
      open = true;
    }
    if (slice) hasSlice = true;
    if (type == 5) cur.key = true;
  }
  // Trailing NAL units without a slice are dropped, as they form no picture.
  if (open && hasSlice) {
    cur.end = s.size();
    units.push_back(cur);
  }
  return units;
}

}  // namespace

std::vector<uint8_t> MediaClip::Datagram(uint8_t payloadType, bool marker, uint16_t seq, uint32_t ts, uint32_t ssrc,
                                         std::optional<int16_t> extProfile, const uint8_t* payload, size_t length) {
  std::vector<uint8_t> d;
  d.reserve(16 + length);
  d.push_back(static_cast<uint8_t>(0xC0 | (extProfile ? 0x10 : 0)));
  d.push_back(static_cast<uint8_t>((marker ? 0x80 : 0) | (payloadType & 0x7F)));
  // Multi-byte fields go out low byte first, unlike standard RTP: sequence 0x0102 is written as 02
  // 01.
  d.push_back(static_cast<uint8_t>(seq));
  d.push_back(static_cast<uint8_t>(seq >> 8));
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(ts >> (8 * i)));
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(ssrc >> (8 * i)));
  if (extProfile) {
    const auto v = static_cast<uint16_t>(*extProfile);
    d.push_back(static_cast<uint8_t>(v));
    d.push_back(static_cast<uint8_t>(v >> 8));
    // The extension length is zero, so the payload follows directly after the profile.
    d.push_back(0);
    d.push_back(0);
  }
  if (length > 0) d.insert(d.end(), payload, payload + length);
  return d;
}

std::vector<ClipPacket> MediaClip::PacketiseVideo(const std::vector<uint8_t>& s, const ClipPacketOptions& o) {
  std::vector<ClipPacket> out;
  // A chunk of at least 1 keeps the division below defined when maxChunk is zero or negative.
  const size_t chunk = static_cast<size_t>(std::max(1, o.maxChunk));
  uint16_t seq = o.firstSeq;
  const auto units = SplitAccessUnits(s);
  for (size_t f = 0; f < units.size(); ++f) {
    const Unit& u = units[f];
    const size_t size = u.end - u.begin;
    // Rounds up: 2500 bytes with a chunk of 1100 make three shares of 1100, 1100 and 300 bytes.
    const size_t count = (size + chunk - 1) / chunk;
    const uint32_t offset = static_cast<uint32_t>(f * static_cast<size_t>(o.frameMs));
    for (size_t c = 0; c < count; ++c) {
      const size_t begin = u.begin + c * chunk;
      const size_t end = std::min(u.end, begin + chunk);
      std::optional<int16_t> profile;
      if (count > 1) profile = static_cast<int16_t>(c == 0 ? count : 0);
      ClipPacket p;
      p.seq = seq++;
      p.ts = o.baseTs + offset;
      p.sendAtMs = offset;
      p.marker = u.key;
      p.bytes = Datagram(o.payloadType, u.key, p.seq, p.ts, o.ssrc, profile, s.data() + begin, end - begin);
      out.push_back(std::move(p));
    }
  }
  return out;
}

std::vector<ClipPacket> MediaClip::PacketiseAudio(const std::vector<uint8_t>& s, const ClipPacketOptions& o) {
  std::vector<ClipPacket> out;
  uint16_t seq = o.firstSeq;
  size_t i = 0;
  for (size_t f = 0; i + 7 <= s.size(); ++f) {
    // Parsing ends at the first header without the sync bits, and the packets made so far are
    // still returned.
    if (s[i] != 0xFF || (s[i + 1] & 0xF0) != 0xF0) break;
    // The 13-bit ADTS frame length is spread over three bytes and counts the header too.
    const size_t len = ((s[i + 3] & 3u) << 11) | (static_cast<size_t>(s[i + 4]) << 3) | (s[i + 5] >> 5);
    // A clear protection bit means a two-byte CRC follows the seven header bytes.
    const size_t header = (s[i + 1] & 1) ? 7 : 9;
    if (len < header || i + len > s.size()) break;
    // Computed from the frame index, so rounding never adds up: 0, 42, 85, 128 ms.
    const uint32_t offset = static_cast<uint32_t>(f * 1024 * 1000 / 24000);
    ClipPacket p;
    p.seq = seq++;
    p.ts = o.baseTs + offset;
    p.sendAtMs = offset;
    p.bytes = Datagram(o.payloadType, false, p.seq, p.ts, o.ssrc, std::nullopt, s.data() + i + header, len - header);
    out.push_back(std::move(p));
    i += len;
  }
  return out;
}

std::optional<std::vector<uint8_t>> MediaClip::ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace peers
