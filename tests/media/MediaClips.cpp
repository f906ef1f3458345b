/*
 * Turns clip files into inputs and expected values for media tests. A clip goes through readFile,
 * then a splitter that cuts the byte stream into frames, then the matching packetiser, which wraps
 * the frames in datagrams with running sequence numbers and time stamps. Hashes and decoded
 * samples for comparison come from separate helpers. The functions share no state, and a file that
 * does not open gives an empty result.
 */
#include "MediaClips.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "media/AACDec.h"
#include "media/CQVDataBuf.h"
#include "media/QVMovieFrame.h"
#include "peers/media/MediaClip.h"
#include "support/TestSupport.h"

extern "C" {
#include <libavutil/md5.h>
}

namespace mediatest {

std::vector<uint8_t> readFile(const std::string& relative) {
  std::ifstream in(testsupport::dataPath(relative), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<AccessUnit> splitAccessUnits(const std::vector<uint8_t>& s) {
  // Start positions of NAL units (after their start codes).
  std::vector<size_t> starts;
  for (size_t i = 0; i + 3 <= s.size(); ++i) {
    if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
      starts.push_back(i + 3);
      i += 2;
    }
  }
  std::vector<AccessUnit> units;
  AccessUnit cur;
  bool curHasSlice = false;
  for (size_t k = 0; k < starts.size(); ++k) {
    size_t begin = starts[k] - 3;
    if (begin > 0 && s[begin - 1] == 0) --begin;  // 4-byte start code
    size_t end = s.size();
    if (k + 1 < starts.size()) {
      // The optional fourth start code byte is left out here because the next round's begin takes
      // it, so 00 00 00 01 goes whole to the NAL unit it introduces.
      end = starts[k + 1] - 3;
      if (end > 0 && s[end - 1] == 0) --end;
    }
    const uint8_t type = s[starts[k]] & 0x1F;
    const bool slice = type == 1 || type == 5;
    // first_mb_in_slice is Exp-Golomb coded, where 0 is the single bit 1, so a set top bit after
    // the NAL header means the slice starts a picture.
    const bool firstMb = slice && starts[k] + 1 < s.size() && (s[starts[k] + 1] & 0x80);
    const bool opensUnit = type == 6 || type == 7 || type == 8 || type == 9 || (slice && firstMb);
    // Parameter sets wait in cur for their slice: SPS, PPS, an IDR slice, then a P slice starting
    // at macroblock 0 give two units, the first holding three NAL units.
    if (opensUnit && curHasSlice) {
      units.push_back(std::move(cur));
      cur = {};
      curHasSlice = false;
    }
    cur.bytes.insert(cur.bytes.end(), s.begin() + static_cast<long>(begin), s.begin() + static_cast<long>(end));
    if (slice) curHasSlice = true;
    if (type == 5) cur.key = true;
  }
  // Trailing NAL units with no slice after them are dropped.
  if (curHasSlice) units.push_back(std::move(cur));
  return units;
}

std::vector<std::vector<uint8_t>> splitAdts(const std::vector<uint8_t>& s) {
  std::vector<std::vector<uint8_t>> frames;
  size_t i = 0;
  while (i + 7 <= s.size()) {
    // The 13-bit frame length counts the header too. Bytes 80 2E 7F at offsets 3 to 5 contribute
    // 0, 368 and 3, so 371.
    const size_t len = ((s[i + 3] & 3u) << 11) | (static_cast<size_t>(s[i + 4]) << 3) | (s[i + 5] >> 5);
    const size_t header = (s[i + 1] & 1) ? 7 : 9;
    // Stops at a frame cut short by the end of the data, and at a length of 0, which would
    // otherwise loop forever.
    if (len < header || i + len > s.size()) break;
    frames.emplace_back(s.begin() + static_cast<long>(i + header), s.begin() + static_cast<long>(i + len));
    i += len;
  }
  return frames;
}

std::vector<std::string> readFrameMd5(const std::string& relative) {
  std::ifstream in(testsupport::dataPath(relative));
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto comma = line.rfind(',');
    // With no comma rfind gives npos, and npos + 1 wraps to 0, so the whole line is taken.
    std::string hash = line.substr(comma + 1);
    hash.erase(0, hash.find_first_not_of(' '));
    out.push_back(hash);
  }
  return out;
}

std::string md5Hex(const std::vector<uint8_t>& bytes) {
  uint8_t digest[16];
  av_md5_sum(digest, bytes.data(), static_cast<int>(bytes.size()));
  return testsupport::toHex(digest, 16);
}

std::vector<uint8_t> makeDatagram(uint8_t pt, bool marker, uint16_t seq, uint32_t ts, uint32_t ssrc,
                                  std::optional<int16_t> extProfile, const std::vector<uint8_t>& payload) {
  // One writer of the wire header for the tests and the loopback media server.
  return peers::MediaClip::Datagram(pt, marker, seq, ts, ssrc, extProfile, payload.data(), payload.size());
}

std::vector<WirePacket> packetiseVideo(const std::vector<AccessUnit>& units, const PacketiseOptions& o) {
  std::vector<WirePacket> out;
  uint16_t seq = o.firstSeq;
  for (size_t f = 0; f < units.size(); ++f) {
    const auto& au = units[f].bytes;
    const uint32_t ts = o.baseTs + static_cast<uint32_t>(f * 40);
    // Rounds up: 2500 bytes in chunks of 1100 make packets of 1100, 1100 and 300; an empty unit
    // makes none.
    const size_t count = (au.size() + static_cast<size_t>(o.maxChunk) - 1) / static_cast<size_t>(o.maxChunk);
    for (size_t c = 0; c < count; ++c) {
      const size_t begin = c * static_cast<size_t>(o.maxChunk);
      const size_t end = std::min(au.size(), begin + static_cast<size_t>(o.maxChunk));
      std::optional<int16_t> profile;
      if (count > 1) profile = static_cast<int16_t>(c == 0 ? count : 0);
      WirePacket p;
      p.bytes = makeDatagram(
          o.payloadType, units[f].key, seq, ts, o.ssrc, profile,
          std::vector<uint8_t>(au.begin() + static_cast<long>(begin), au.begin() + static_cast<long>(end)));
      p.seq = seq++;
      p.ts = ts;
      p.frame = static_cast<int>(f);
      out.push_back(std::move(p));
    }
  }
  return out;
}

std::vector<WirePacket> packetiseAudio(const std::vector<std::vector<uint8_t>>& frames, const PacketiseOptions& o) {
  std::vector<WirePacket> out;
  uint16_t seq = o.firstSeq;
  for (size_t f = 0; f < frames.size(); ++f) {
    WirePacket p;
    // Computed from the frame index so that rounding does not add up: frames 0 to 3 get offsets 0,
    // 42, 85 and 128 ms.
    p.ts = o.baseTs + static_cast<uint32_t>(f * 1024 * 1000 / 24000);
    p.bytes = makeDatagram(o.payloadType, false, seq, p.ts, o.ssrc, std::nullopt, frames[f]);
    p.seq = seq++;
    p.frame = static_cast<int>(f);
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<std::vector<float>> engineFloatDecode(const std::vector<std::vector<uint8_t>>& frames) {
  // One decoder serves the whole clip because AAC output overlaps with the previous frame, so
  // frames must come in stream order.
  AACDec dec;
  dec.Init(32000, 24000, 16, 1);
  std::vector<std::vector<float>> out;
  for (const auto& f : frames) {
    QVMovieFrame* frame = nullptr;
    const int bytes = dec.Decode(reinterpret_cast<const char*>(f.data()), static_cast<int>(f.size()), frame, 0, false);
    std::vector<float> v;
    if (bytes > 0 && frame) {
      const auto* samples = reinterpret_cast<const float*>(static_cast<QVAudioFrame*>(frame)->data->GetBuffer());
      v.assign(samples, samples + bytes / static_cast<int>(sizeof(float)));
    }
    // Comes after the copy, since samples points into the frame's buffer.
    if (frame) frame->release();
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace mediatest
